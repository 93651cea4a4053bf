#include "platform/files/cp932.h"

#include <QStringDecoder>
#include <QStringEncoder>

namespace platform {

namespace {

constexpr char16_t replacementChar = 0xFFFD;
constexpr char16_t icuReplacement = 0x001A;
constexpr unsigned char firstHalfWidthKana = 0xA1;
constexpr unsigned char lastHalfWidthKana = 0xDF;
constexpr char16_t halfWidthKanaBase = 0xFF61;

bool isLeadByte(unsigned char b)
{
    return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
}

bool isTrailByte(unsigned char b)
{
    return b >= 0x40 && b <= 0xFC && b != 0x7F;
}

// ICU's "windows-31j" table swaps the control bytes 0x1A, 0x1C and 0x7F the way IBM's code
// pages do, where Windows keeps every byte below 0x80 as itself. So single bytes are
// decoded here and only double-byte characters go through ICU. The converter is
// stateless: every run handed to it ends on a whole character.
QStringDecoder& doubleByteDecoder()
{
    thread_local QStringDecoder decoder("windows-31j", QStringConverter::Flag::Stateless);
    return decoder;
}

QStringEncoder& doubleByteEncoder()
{
    thread_local QStringEncoder encoder("windows-31j", QStringConverter::Flag::Stateless);
    return encoder;
}

// Decodes a run of whole double-byte characters. Each pair yields one UTF-16 unit; ICU
// marks a pair it cannot map with U+001A or U+FFFD, both shown as U+FFFD.
void appendDoubleBytes(QString& out, std::string_view pairs)
{
    if (pairs.empty())
        return;
    QStringDecoder& decoder = doubleByteDecoder();
    if (!decoder.isValid()) {
        out.append(QString(qsizetype(pairs.size() / 2), QChar(replacementChar)));
        return;
    }
    QString text(decoder.decode(QByteArrayView(pairs.data(), qsizetype(pairs.size()))));
    decoder.resetState();
    for (QChar& c : text) {
        if (c.unicode() == icuReplacement)
            c = QChar(replacementChar);
    }
    out.append(text);
}

// The character of a byte that stands alone. Bytes outside ASCII and the half-width katakana
// (0x80, 0xA0, 0xFD to 0xFF) have no character.
QChar singleByteChar(unsigned char b)
{
    if (b < 0x80)
        return QChar(char16_t(b));
    if (b >= firstHalfWidthKana && b <= lastHalfWidthKana)
        return QChar(char16_t(halfWidthKanaBase + (b - firstHalfWidthKana)));
    return QChar(replacementChar);
}

// ICU's substitute for a character it cannot encode is the unassigned pair FC FC.
void appendEncoded(std::string& out, const QString& run)
{
    if (run.isEmpty())
        return;
    QStringEncoder& encoder = doubleByteEncoder();
    if (!encoder.isValid()) {
        out.append(std::string(std::size_t(run.size()), '?'));
        return;
    }
    const QByteArray bytes = encoder.encode(run);
    encoder.resetState();
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        if (isLeadByte(b) && i + 1 < bytes.size()) {
            const auto trail = static_cast<unsigned char>(bytes[i + 1]);
            if (b == 0xFC && trail == 0xFC)
                out.push_back('?');
            else
                out.append({bytes[i], bytes[i + 1]});
            ++i;
        } else {
            out.push_back(bytes[i]);
        }
    }
}

bool isValidUtf8(std::string_view bytes, QString& text)
{
    QStringDecoder decoder(QStringConverter::Utf8,
                           QStringConverter::Flag::Stateless
                               | QStringConverter::Flag::ConvertInitialBom);
    text = decoder.decode(QByteArrayView(bytes.data(), qsizetype(bytes.size())));
    return !decoder.hasError();
}

} // namespace

QString decodeCp932(std::string_view bytes)
{
    QString out;
    out.reserve(qsizetype(bytes.size()));
    std::size_t runStart = 0;
    std::size_t runLength = 0;
    std::size_t i = 0;
    while (i < bytes.size()) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        const bool pair = isLeadByte(b) && i + 1 < bytes.size()
            && isTrailByte(static_cast<unsigned char>(bytes[i + 1]));
        if (pair) {
            if (runLength == 0)
                runStart = i;
            runLength += 2;
            i += 2;
            continue;
        }
        appendDoubleBytes(out, bytes.substr(runStart, runLength));
        runLength = 0;
        // A lead byte without its trail byte is one bad byte; what follows it is read anew.
        out.append(isLeadByte(b) ? QChar(replacementChar) : singleByteChar(b));
        ++i;
    }
    appendDoubleBytes(out, bytes.substr(runStart, runLength));
    return out;
}

std::string encodeCp932(const QString& text)
{
    std::string out;
    out.reserve(std::size_t(text.size()) * 2);
    qsizetype runStart = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c >= 0x80)
            continue;
        appendEncoded(out, text.mid(runStart, i - runStart));
        out.push_back(char(c));
        runStart = i + 1;
    }
    appendEncoded(out, text.mid(runStart));
    return out;
}

QString decodeFileName(std::string_view bytes)
{
    QString text;
    if (isValidUtf8(bytes, text))
        return text;
    return decodeCp932(bytes);
}

std::string displayPath(const std::filesystem::path& path)
{
    QString text;
    for (const std::filesystem::path& part : path) {
        const std::string& native = part.native();
        if (!text.isEmpty() && !text.endsWith(QLatin1Char('/')))
            text.append(QLatin1Char('/'));
        text.append(decodeFileName(native));
    }
    return text.toStdString();
}

std::string displayGamePath(std::string_view gamePath)
{
    return decodeCp932(gamePath).toStdString();
}

std::string displayQuoted(std::string_view text)
{
    constexpr qsizetype longestShown = 40;
    QString shown = decodeCp932(text);
    if (shown.size() > longestShown)
        shown = shown.left(longestShown) + QStringLiteral("...");
    return "\"" + shown.toStdString() + "\"";
}

} // namespace platform

namespace platform {

std::string toCp932(std::string_view utf8)
{
    return encodeCp932(QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size())));
}

} // namespace platform
