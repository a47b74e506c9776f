// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QColor>
#include <QString>

class QTextEdit;

// Appends one line to a read-only text panel in the given colour: the text goes to the very end
// of the document (any selection is dropped), characters outside Latin-1 become "?", a line feed
// is added, and the panel scrolls to its end. The colour stays the panel's current colour.
void appendConsoleLine(QTextEdit* console, const QString& text, const QColor& colour);

// The red line used for errors and results by both programs.
void appendRedLine(QTextEdit* console, const QString& text);
