#pragma once
// Numbers as the user reads them: with the decimal separator of the interface language ("0,50" in
// German, "0.50" in English). Only for what is shown: files and the usage log keep "." (FormatFixed).
#include <QChar>
#include <QString>

namespace lw {

// `decimals` digits after the interface language's separator; a value that rounds to zero shows
// without a minus sign.
QString ShownNumber(double v, int decimals);
// The decimal separator of the interface language: ',' or '.'.
QChar ShownDecimalSeparator();
// A text made with printf-style numbers ("Dab = 1 w = 0.62") with each decimal point between two
// digits written as the interface language writes it.
QString ShownNumbersIn(QString text);

} // namespace lw
