#pragma once

class QLineEdit;

namespace kiv {

// Makes a line edit a password field whose characters show as bullets (U+2022), whatever the
// platform style would use.
void makePasswordField(QLineEdit *edit);

} // namespace kiv
