// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <cstdint>
#include <optional>

// Status bar texts of the link, kept apart from the window so that tests can call them.

// The point count (NPOINTS) of the first data block of a received text, as the program's reader
// will take it when the text is saved and converted; none when the text has no such record or is
// not a JCAMP-DX spectrum at all. A record whose value is not a number reads as 0, as in the
// conversion.
std::optional<std::uint32_t> receivedPointCount(const QString& received);

// "En écoute sur le port /dev/ttyUSB0": the start button opened the device and awaits a spectrum.
QString listeningStatusText(const QString& device);

// "Connexion perdue sur le port /dev/ttyUSB0 : N octets reçus": the link went while a spectrum
// was awaited.
QString linkLostStatusText(const QString& device, std::int64_t receivedBytes);
