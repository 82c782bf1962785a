#pragma once
// The one place where Text (GBK bytes) meets the toolkit's strings.
//
// Conversion alone cannot give back every byte string: bytes that are not
// valid GBK, and bare CR or LF, have no faithful display form. The program's
// bytes are therefore kept by the state of the windows, never by a widget;
// a widget only shows them, and what the user types is converted back.

#include "text/text.h"

#include <QString>

namespace kw {

enum class LineBreaks { single, multi };

// GBK bytes to a display string. In a multi-line box CR LF, and a bare CR or
// LF, start a new line; in a single-line control they are shown as spaces.
QString gbkToDisplay(std::string_view text, LineBreaks breaks);
// A display string back to GBK bytes; in a multi-line box each line break
// becomes CR LF. Characters GBK cannot hold become '?'.
Text displayToGbk(const QString& shown, LineBreaks breaks);

// The display string of appended bytes. When they complete a CR LF whose CR
// is shown already (as a line break of its own), their LF adds nothing: the
// two together are one line break.
QString appendedToDisplay(std::string_view bytes, bool completesLineBreak, LineBreaks breaks);

} // namespace kw
