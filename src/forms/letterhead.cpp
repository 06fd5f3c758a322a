/*
 * Draws the hospital letterhead as SVG text from the hospital's name, address and phone, and hands
 * it out as a base64 data: address. drawing reads the company record and passes what it finds to
 * svg, which builds the picture.
 */
#include "letterhead.h"

#include "datamodule.h"

#include <QStringList>

namespace kiv {

namespace {

QString escaped(const QString &text)
{
    // Escaping keeps characters such as & or < in a hospital name as text, so they do not break
    // the SVG markup.
    return text.toHtmlEscaped();
}

} // namespace

QString Letterhead::svg(const QString &name, const QString &address, const QString &phone)
{
    QString out;
    out += QStringLiteral("<svg xmlns=\"http://www.w3.org/2000/svg\" version=\"1.2\" baseProfile=\"tiny\" "
                          "width=\"185.9mm\" height=\"30mm\" viewBox=\"0 0 185.9 30\">\n");
    // x 92.95 is half of the 185.9 width, and each line is anchored at its middle, so every line
    // is centred.
    out += QStringLiteral("<text x=\"92.95\" y=\"6\" font-family=\"Arial\" font-size=\"3.6\" text-anchor=\"middle\">"
                          "Republic of the Philippines</text>\n");
    out += QStringLiteral("<text x=\"92.95\" y=\"14\" font-family=\"Arial\" font-size=\"6.4\" font-weight=\"bold\" "
                          "text-anchor=\"middle\">%1</text>\n")
               .arg(escaped(name));
    out += QStringLiteral("<text x=\"92.95\" y=\"20\" font-family=\"Arial\" font-size=\"3.6\" text-anchor=\"middle\">"
                          "%1</text>\n")
               .arg(escaped(address));
    // Without a phone number the telephone line is left out entirely, and the rule stays at y 28.
    if (!phone.isEmpty())
        out += QStringLiteral("<text x=\"92.95\" y=\"24.5\" font-family=\"Arial\" font-size=\"3.4\" "
                              "text-anchor=\"middle\">Tel. No. %1</text>\n")
                   .arg(escaped(phone));
    out += QStringLiteral("<line x1=\"0\" y1=\"28\" x2=\"185.9\" y2=\"28\" stroke=\"black\" stroke-width=\"0.5\"/>\n");
    out += QStringLiteral("</svg>\n");
    return out;
}

QString Letterhead::drawing(DataModule &dm)
{
    // When the record is not open or has no row, all three values stay empty and a drawing is
    // still returned, with blank text over the rule.
    QString name, address, phone;
    if (Dataset *company = dm.find(QStringLiteral("brw_CompanyInfo")); company && company->isOpen()) {
        // find gives a negative row when there is no ID 1, so the first row is used instead; the
        // count test then catches an empty record set, where row 0 is not below 0.
        const int row = qMax(0, company->find({QStringLiteral("ID")}, {1}));
        if (row < company->recordCount()) {
            auto v = [&](const char *f) {
                const int i = company->fieldIndex(QLatin1String(f));
                return i < 0 ? QString() : company->rowValue(row, i).toString().trimmed();
            };
            name = v("NAME");
            QStringList parts;
            // Empty parts are skipped so that no doubled commas appear: a street and a city with
            // no barangay or province give "street, city".
            for (const char *f : {"NOSTREET", "BARANGAY", "CITY", "PROVINCE"})
                if (!v(f).isEmpty())
                    parts << v(f);
            address = parts.join(QStringLiteral(", "));
            phone = v("PHONENO");
        }
    }
    // Made in memory: no file of it is ever written, so nobody else can plant or read one.
    return QStringLiteral("data:image/svg+xml;base64,")
           + QString::fromLatin1(svg(name, address, phone).toUtf8().toBase64());
}

} // namespace kiv
