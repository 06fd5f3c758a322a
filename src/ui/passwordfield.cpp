/*
 * Turns on password echo mode and gives the edit a proxy style. The proxy answers the
 * password-character hint with its own character and passes every other hint on. All password
 * fields share one proxy.
 */
#include "passwordfield.h"

#include <QApplication>
#include <QLineEdit>
#include <QPointer>
#include <QProxyStyle>

namespace kiv {

namespace {
class BulletStyle : public QProxyStyle {
public:
    int styleHint(StyleHint hint, const QStyleOption *option, const QWidget *widget,
                  QStyleHintReturn *returnData) const override
    {
        if (hint == SH_LineEdit_PasswordCharacter)
            return 0x2022;
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};

QStyle *bulletStyle()
{
    // One instance for the life of the application object.
    static QPointer<BulletStyle> style;
    if (!style) {
        style = new BulletStyle;
        // When the application object is deleted, the style goes with it; the QPointer then reads
        // null, and a later call makes a new one.
        style->setParent(qApp);
    }
    return style;
}
} // namespace

void makePasswordField(QLineEdit *edit)
{
    edit->setEchoMode(QLineEdit::Password);
    edit->setStyle(bulletStyle());
}

} // namespace kiv
