// SPDX-License-Identifier: GPL-3.0-or-later
#include "dataset/catalogue.h"

#include <cmath>

namespace
{

// clang-format off
constexpr std::array<CatalogueEntry, SpectrumCount> entries = {{
    {Background, 8, 1, "BACKGROUND.JDX", true,
     "data/BACKGROUND.JDX", "data/BACKGROUND.TXT", "data/BACKGROUND.TXT", 0,
     "pushButton_16", "Background (totalement vide)", "Background", "* Background *",
     "Background", "BACKGROUND", "Background", "BACKGROUND", Qt::black, false, false, Background},
    {EmptyCell, 9, 2, "CUVE_VIDE.JDX", true,
     "data/CUVE_VIDE.JDX", "data/CUVE_VIDE.TXT", "data/CUVE_VIDE.TXT", 1,
     "pushButton_17", "Cuve vide", "Cuve vide", "* Cuve vide *",
     "Cuve vide", "CUVE VIDE", "Cuve vide", "CUVE VIDE", Qt::black, false, false, EmptyCell},
    {Solvent, 0, 3, "0.JDX", true,
     "data/0.JDX", "data/0.TXT", "data/0.TXT", 2,
     "pushButton_6", "Solution 0% (Solvant CCl4)", "Solution 0% (Solvant CCl4)", "* Solution 0% (Solvant CCl4) *",
     "0%", "Sol CCL4", "0%", "0%", Qt::red, true, false, Solvent},
    {Ref10, 1, 4, "10.JDX", true,
     "data/10.JDX", "data/10.TXT", "data/10.TXT", 3,
     "pushButton_7", "Solution 10%", "Solution 10%", "* Solution 10% *",
     "10%", "Sol 10%", "10%", "10%", Qt::black, false, false, Ref10},
    {Unknown, 2, 5, "INCONNU.JDX", true,
     "data/inconnu.JDX", "data/inconnu.TXT", "data/INCONNU.TXT", 4,
     "pushButton_8", "Solution % inconnue", "Solution % inconnue", "* Solution % inconnue *",
     "% inconnu et Background", "Sol inconnue", "? %", "% inconnu", Qt::black, false, false, Unknown},
    {Ref20, 3, 6, "20.JDX", true,
     "data/20.JDX", "data/20.TXT", "data/20.TXT", 5,
     "pushButton_9", "Solution 20%", "Solution 20%", "* Solution 20% *",
     "20%", "Sol 20%", "20%", "20%", Qt::black, false, false, Ref20},
    {SolA, 4, 7, "A.JDX", false,
     "data/A.JDX", "data/A.TXT", "data/A.TXT", 6,
     "pushButton_10", "Solution A", "Solution A", "* Solution A *",
     "A", "Sol A", "A", "A", Qt::black, false, true, SolA},
    {SolB, 5, 8, "B.JDX", false,
     "data/B.JDX", "data/B.TXT", "data/B.TXT", 7,
     "pushButton_11", "Solution B", "Solution B", "* Solution B *",
     "B", "Sol B", "B", "B", Qt::black, false, true, SolB},
    {SolC, 6, 9, "C.JDX", false,
     "data/C.JDX", "data/C.TXT", "data/C.TXT", 8,
     "pushButton_12", "Solution C", "Solution C", "* Solution C *",
     "C", "Sol C", "C", "C", Qt::black, false, true, SolC},
    {SolD, 7, 10, "D.JDX", false,
     "data/D.JDX", "data/D.TXT", "data/D.TXT", 9,
     "pushButton_13", "Solution D", "Solution D", "* Solution D *",
     "D", "Sol D", "D", "D", Qt::black, false, true, SolD},
    {DiffA, 10, -1, nullptr, false,
     nullptr, nullptr, nullptr, 10,
     "pushButton_4", "Sol A - CCL4", "Sol A - CCL4", "* Sol A - CCL4 *",
     "A - CCL4", "Sol A-CCL4", "A - CCL4", "A - CCL4", Qt::black, false, true, SolA},
    {DiffB, 11, -1, nullptr, false,
     nullptr, nullptr, nullptr, 11,
     "pushButton_14", "Sol B - CCL4", "Sol B - CCL4", "* Sol B - CCL4 *",
     "B - CCL4", "Sol B-CCL4", "B - CCL4", "B - CCL4", Qt::black, false, true, SolB},
    {DiffC, 12, -1, nullptr, false,
     nullptr, nullptr, nullptr, 12,
     "pushButton_19", "Sol C - CCL4", "Sol C - CCL4", "* Sol C - CCL4 *",
     "C - CCL4", "Sol C-CCL4", "C - CCL4", "C - CCL4", Qt::black, false, true, SolC},
    // The "On" caption of this entry has no blank before its closing star.
    {DiffD, 13, -1, nullptr, false,
     nullptr, nullptr, nullptr, 13,
     "pushButton_20", "Sol D - CCL4", "Sol D - CCL4", "* Sol D - CCL4*",
     "D - CCL4", "Sol D-CCL4", "D - CCL4", "D - CCL4", Qt::black, false, true, SolD},
}};
// clang-format on

// Each entry sits at its own position, its column is that position, and the storage indexes
// are a permutation: the storage order below is read off the table.
constexpr bool tableIsConsistent()
{
    // Marks the storage indexes already taken. As many entries as slots, each in range and none
    // repeated, must fill every slot, so no separate search for gaps is needed.
    std::array<bool, SpectrumCount> stored{};
    for (int k = 0; k < SpectrumCount; ++k) {
        const CatalogueEntry& entry = entries[static_cast<size_t>(k)];
        // The order of the conditions matters: the range tests come before the look-up in stored,
        // so an index such as -1 or 14 returns false instead of reaching outside the array.
        if (entry.id != k || entry.column != k || entry.storageIndex < 0 ||
            entry.storageIndex >= SpectrumCount || stored[static_cast<size_t>(entry.storageIndex)])
            return false;
        stored[static_cast<size_t>(entry.storageIndex)] = true;
    }
    return true;
}
// Stops the build when the table is edited inconsistently. catalogueEntry depends on it to index
// by id, and storageOrder to have each of its slots written.
static_assert(tableIsConsistent(), "catalogue positions, columns or storage indexes are inconsistent");

// The entry at each storage index.
constexpr std::array<SpectrumId, SpectrumCount> storageOrder = [] {
    // Starts filled with zeros, which read as Background, so a slot left unwritten would pass for
    // a real entry. Solvent has storage index 0 and Background 8, hence order[0] is Solvent and
    // order[8] is Background.
    std::array<SpectrumId, SpectrumCount> order{};
    for (const CatalogueEntry& entry : entries)
        order[static_cast<size_t>(entry.storageIndex)] = entry.id;
    return order;
}();

} // namespace

const CatalogueEntry& catalogueEntry(SpectrumId id)
{
    // Works because entry k has id k. There is no bounds check: id must be one of the fourteen
    // enumerators.
    return entries[static_cast<size_t>(id)];
}

const std::array<CatalogueEntry, SpectrumCount>& catalogue()
{
    // The table has static storage, so callers may keep this reference, or one to an entry, for
    // the whole run.
    return entries;
}

SpectrumId spectrumAtStorage(int storageIndex)
{
    // The index must lie in 0 to 13 and is not checked. Storage and catalogue positions differ:
    // storage index 4 gives SolA, whose column is 6.
    return storageOrder[static_cast<size_t>(storageIndex)];
}

int nearestPointOfWavenumber(double wavenumber)
{
    // A NaN would fail both comparisons below and reach the conversion to int, which is undefined
    // for it.
    if (std::isnan(wavenumber))
        return 0;
    // Points are 2 cm-1 apart from 4400 down; rounding half down in points goes to the higher
    // wavenumber.
    const double point = std::ceil((wavenumberOfPoint(0) - wavenumber) / 2.0 - 0.5);
    // Both ends are clamped while the value is still a double, since converting one outside the
    // range of int is undefined. This also covers the infinities: 4401 gives -1 and thus point 0.
    if (point <= 0.0)
        return 0;
    // The last point, 1975, lies at 450 cm-1; a wavenumber of 400 gives 2000 and is brought back
    // to it.
    if (point >= PointCount - 1)
        return PointCount - 1;
    // The value is already whole, so the cast loses nothing. For 3019, halfway between two points,
    // 690.5 - 0.5 = 690, the point at 3020; for 3018.5, 690.75 - 0.5 = 690.25 is raised to 691,
    // the point at 3018.
    return static_cast<int>(point);
}
