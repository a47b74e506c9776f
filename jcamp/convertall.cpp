#include "jcamp/batchconversion.h"
#include "shell/velmont.h"

void VelMont::convertAllSpectra()
{
    // The toggle slot of each entry that a save can switch on.
    auto toggleSlot = [](SpectrumId id) -> void (VelMont::*)() {
        switch (id) {
        case Background:
            return &VelMont::on_pushButton_16_clicked;
        case EmptyCell:
            return &VelMont::on_pushButton_17_clicked;
        case Solvent:
            return &VelMont::on_pushButton_6_clicked;
        case Ref10:
            return &VelMont::on_pushButton_7_clicked;
        case Unknown:
            return &VelMont::on_pushButton_8_clicked;
        case Ref20:
            return &VelMont::on_pushButton_9_clicked;
        default:
            return nullptr;
        }
    };
    ConversionHooks hooks;
    hooks.convert = convertDataFile;
    hooks.appendRed = [this](const QString& line) { appendRed(line); };
    hooks.isShown = [this](SpectrumId id) { return shownFlag(id) != 0; };
    hooks.show = [this, toggleSlot](SpectrumId id) {
        if (auto slot = toggleSlot(id))
            (this->*slot)();
    };
    runBatchConversion(lastSavedName, hooks);
}
