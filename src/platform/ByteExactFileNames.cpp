#include "platform/ByteExactFileNames.h"

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QTextCodec>

namespace {

// The stand-ins of the bytes 0x80 to 0xFF that are no part of UTF-8.
constexpr char16_t FirstStandIn = 0xDC80;
constexpr char16_t LastStandIn = 0xDCFF;
constexpr int Utf8Mib = 106;

// How many bytes from at form one whole UTF-8 character (the shortest form, no surrogate,
// none past U+10FFFF); 0 when they do not.
int Utf8Length(const unsigned char* bytes, int at, int length)
{
    const unsigned char lead = bytes[at];
    if (lead < 0x80)
        return 1;
    int size = 0;
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        size = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        size = 3;
        low = lead == 0xE0 ? 0xA0 : 0x80;
        high = lead == 0xED ? 0x9F : 0xBF;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        size = 4;
        low = lead == 0xF0 ? 0x90 : 0x80;
        high = lead == 0xF4 ? 0x8F : 0xBF;
    } else {
        return 0;
    }
    if (length - at < size || bytes[at + 1] < low || bytes[at + 1] > high)
        return 0;
    for (int i = 2; i < size; ++i)
        if (bytes[at + i] < 0x80 || bytes[at + i] > 0xBF)
            return 0;
    return size;
}

bool IsStandIn(const QChar* text, int at)
{
    const char16_t unit = text[at].unicode();
    // A low surrogate after a high one is half of a character beyond the first plane.
    return unit >= FirstStandIn && unit <= LastStandIn && (at == 0 || !text[at - 1].isHighSurrogate());
}

// UTF-8 that keeps the bytes of other names. Text converted piece by piece (a stream's)
// goes to the locale's own codec, as before: only whole names come through here.
class ByteExactCodec : public QTextCodec
{
public:
    explicit ByteExactCodec(QTextCodec* utf8) : utf8_(utf8) {}

    QByteArray name() const override { return QByteArrayLiteral("UTF-8 keeping every byte of a file name"); }
    // No registered codec's: asked for by number, the toolkit finds its own UTF-8.
    int mibEnum() const override { return -Utf8Mib; }

protected:
    QString convertToUnicode(const char* in, int length, ConverterState* state) const override
    {
        if (state)
            return utf8_->toUnicode(in, length, state);
        const auto* bytes = reinterpret_cast<const unsigned char*>(in);
        QString text;
        text.reserve(length);
        int run = 0;
        for (int at = 0; at < length;) {
            const int size = Utf8Length(bytes, at, length);
            if (size > 0) {
                at += size;
                continue;
            }
            text += utf8_->toUnicode(in + run, at - run);
            text += QChar(char16_t(0xDC00 + bytes[at]));
            run = ++at;
        }
        return text + utf8_->toUnicode(in + run, length - run);
    }

    QByteArray convertFromUnicode(const QChar* in, int length, ConverterState* state) const override
    {
        if (state)
            return utf8_->fromUnicode(in, length, state);
        QByteArray bytes;
        bytes.reserve(length);
        int run = 0;
        for (int at = 0; at < length; ++at) {
            if (!IsStandIn(in, at))
                continue;
            bytes += utf8_->fromUnicode(in + run, at - run);
            bytes += char(in[at].unicode() - 0xDC00);
            run = at + 1;
        }
        return bytes + utf8_->fromUnicode(in + run, length - run);
    }

private:
    QTextCodec* utf8_;
};

} // namespace

void ByteExactFileNames::Install()
{
    QTextCodec* locale = QTextCodec::codecForLocale();
    if (!locale || locale->mibEnum() != Utf8Mib)
        return;
    // The toolkit keeps every codec made until the process ends; one is enough.
    static ByteExactCodec* const codec = new ByteExactCodec(locale);
    QTextCodec::setCodecForLocale(codec);
}

QString ByteExactFileNames::LocalFile(const QUrl& url)
{
    if (!url.isLocalFile())
        return QString();
    if (!url.host().isEmpty())
        return url.toLocalFile();
    return QFile::decodeName(QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1()));
}
