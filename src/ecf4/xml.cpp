// Writing the file and validating it against PhilHealth's DTD (libxml2, in process).

#include "ecf4.h"

#include <QFile>
#include <QMutex>
#include <QRegularExpression>
#include <QXmlStreamWriter>

#include <libxml/parser.h>
#include <libxml/valid.h>
#include <libxml/xmlerror.h>

#include <cstdarg>
#include <cstdio>

namespace kiv::ecf4 {

namespace {

// Attribute names per element in the DTD's order.
const QHash<QString, QStringList> &attributeTable()
{
    // The table is built once from the DTD text. For each <!ATTLIST name ...> it keeps, in order,
    // the #REQUIRED attributes declared as CDATA or as an enumeration; #IMPLIED ones are left out.
    // For example, X with a CDATA #REQUIRED, b (Y|N) #REQUIRED and c CDATA #IMPLIED gives X → [a,
    // b].
    static const QHash<QString, QStringList> table = [] {
        QHash<QString, QStringList> t;
        const QString text = QString::fromLatin1(dtd());
        static const QRegularExpression list(QStringLiteral("<!ATTLIST\\s+(\\w+)([^>]*)>"));
        static const QRegularExpression attribute(QStringLiteral("^\\s*(\\w+)\\s+(CDATA|\\([^)]*\\))\\s+#REQUIRED"),
                                                  QRegularExpression::MultilineOption);
        auto lists = list.globalMatch(text);
        while (lists.hasNext()) {
            const auto m = lists.next();
            QStringList names;
            auto attributes = attribute.globalMatch(m.captured(2));
            while (attributes.hasNext())
                names << attributes.next().captured(1);
            t.insert(m.captured(1), names);
        }
        return t;
    }();
    return table;
}

void writeElement(QXmlStreamWriter &w, const Element &e)
{
    w.writeStartElement(e.name);
    // Only the table's attributes are written, and each of them is written even without a value. A
    // key of e.values that the table does not list never reaches the file, and an element missing
    // from the table gets no attributes.
    for (const QString &a : attributeTable().value(e.name)) {
        const auto it = e.values.constFind(a);
        // Attributes without a value are the dictionary's blank rows, except the report status.
        const QString value = it != e.values.constEnd() ? *it
                              : a == QLatin1String("pReportStatus") ? QStringLiteral("U")
                                                                    : QString();
        w.writeAttribute(a, value);
    }
    for (const Element &c : e.children)
        writeElement(w, c);
    w.writeEndElement();
}

struct Messages {
    QStringList lines;
};

void collect(void *context, const char *format, ...)
{
    char buffer[1024];
    va_list args;
    va_start(args, format);
    // vsnprintf cuts a longer message at 1023 characters and always ends the buffer with a zero
    // byte.
    std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    auto *m = static_cast<Messages *>(context);
    const QString text = QString::fromUtf8(buffer).trimmed();
    // Fragments that are empty after trimming are dropped.
    if (!text.isEmpty())
        m->lines << text;
}

void collectStructured(void *context, xmlErrorPtr error)
{
    auto *m = static_cast<Messages *>(context);
    m->lines << QStringLiteral("line %1: %2").arg(error->line).arg(QString::fromUtf8(error->message).trimmed());
}

} // namespace

const QByteArray &dtd()
{
    // The DTD is read once per process, and a missing resource stops the program.
    static const QByteArray text = [] {
        QFile f(QStringLiteral(":/ecf4/CF4.dtd"));
        if (!f.open(QIODevice::ReadOnly))
            qFatal("The CF4 DTD is missing from the program's resources");
        return f.readAll();
    }();
    return text;
}

QStringList dtdAttributes(const QString &element)
{
    return attributeTable().value(element);
}

QByteArray toXml(const Element &root)
{
    QByteArray out;
    QXmlStreamWriter w(&out);
    // Auto-formatting with a one-space indent puts each element on its own line, so the line
    // numbers in validation messages point at single elements.
    w.setAutoFormatting(true);
    w.setAutoFormattingIndent(1);
    w.writeStartDocument(QStringLiteral("1.0"));
    // The DOCTYPE is written only when WriteDoctype is set. validate() does not depend on it,
    // since it parses the DTD itself and checks the document with xmlValidateDtd.
    if (WriteDoctype)
        w.writeDTD(QStringLiteral("<!DOCTYPE EPCB SYSTEM \"CF4.dtd\">"));
    writeElement(w, root);
    w.writeEndDocument();
    return out;
}

QStringList validate(const QByteArray &xml)
{
    // libxml2's error handlers are global: one validation at a time.
    static QMutex mutex;
    // The lock is held until the function returns, so this call clears the global handler before
    // another call installs its own.
    QMutexLocker lock(&mutex);
    Messages messages;
    xmlSetStructuredErrorFunc(&messages, &collectStructured);

    const QByteArray &definition = dtd();
    xmlParserInputBufferPtr input =
        xmlParserInputBufferCreateMem(definition.constData(), int(definition.size()), XML_CHAR_ENCODING_NONE);
    // The DTD is parsed from the in-memory resource on every call, so no file named CF4.dtd has to
    // exist on disk.
    xmlDtdPtr parsedDtd = input ? xmlIOParseDTD(nullptr, input, XML_CHAR_ENCODING_NONE) : nullptr; // takes `input`
    // XML_PARSE_NONET keeps the parser off the network while it reads the document.
    xmlDocPtr doc = xmlReadMemory(xml.constData(), int(xml.size()), "cf4.xml", "UTF-8", XML_PARSE_NONET);
    if (!parsedDtd)
        messages.lines << QStringLiteral("The CF4 DTD could not be read.");
    // Parse errors arrive through collectStructured. The generic line is added only when no
    // message came that way.
    if (!doc && messages.lines.isEmpty())
        messages.lines << QStringLiteral("The file is not well-formed XML.");
    if (parsedDtd && doc) {
        xmlValidCtxtPtr context = xmlNewValidCtxt();
        context->userData = &messages;
        context->error = &collect;
        context->warning = &collect;
        // Validity errors arrive through collect via the context's userData. The generic line
        // covers a failed check that reported nothing.
        if (!xmlValidateDtd(context, doc, parsedDtd) && messages.lines.isEmpty())
            messages.lines << QStringLiteral("The file does not follow the CF4 DTD.");
        xmlFreeValidCtxt(context);
    }
    if (doc)
        xmlFreeDoc(doc);
    if (parsedDtd)
        xmlFreeDtd(parsedDtd);
    // The global handler is cleared so that later libxml2 calls cannot write into this function's
    // local Messages after it returns.
    xmlSetStructuredErrorFunc(nullptr, nullptr);
    return messages.lines;
}

} // namespace kiv::ecf4
