/*
 * Walks a GGUF file front to back through a read-only mapping and returns the first structural
 * problem it meets. problem() maps the file and check() moves one cursor over the header, the
 * key-value pairs and the tensor table, in that order, since each section starts where the
 * previous one ends. On the way it notes the tokenizer arrays and the alignment. The tokenizer
 * lists are compared once the pairs are read, and the tensor extents once the table's end fixes
 * where the data begins. Token texts are views into the mapping, so it must outlive the check.
 */
#include "models/local/GgufCheck.h"

#include <QByteArrayView>
#include <QFile>

#include <cstring>
#include <limits>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#ifdef QUORVEL_HAVE_LLAMA
#include "models/local/LlamaLibrary.h"
#endif

using namespace Qt::StringLiterals;

namespace GgufCheck {

namespace {

// Value types of the key-value section.
enum GgufValueType : quint32 {
    // These are the numbers stored in the file, so the order is fixed: counting on from 0 makes
    // ggufString 8, ggufArray 9 and ggufF64 12.
    ggufU8 = 0,
    ggufI8,
    ggufU16,
    ggufI16,
    ggufU32,
    ggufI32,
    ggufF32,
    ggufBool,
    ggufString,
    ggufArray,
    ggufU64,
    ggufI64,
    ggufF64
};

// Stands unless the file has a "general.alignment" pair.
constexpr quint64 defaultAlignment = 32;
constexpr quint32 maxDimensions = 4;

// Zero means no fixed size: text, arrays and unknown types. Callers must test for it before they
// divide by the result.
qsizetype fixedSize(quint32 type)
{
    switch (type) {
    case ggufU8:
    case ggufI8:
    case ggufBool:
        return 1;
    case ggufU16:
    case ggufI16:
        return 2;
    case ggufU32:
    case ggufI32:
    case ggufF32:
        return 4;
    case ggufU64:
    case ggufI64:
    case ggufF64:
        return 8;
    default:
        return 0;
    }
}

/// Reads little-endian values from the mapped bytes; every read checks what is left.
class GgufCursor {
public:
    // Borrows the bytes; they must stay mapped as long as the cursor and the views it hands out
    // are in use.
    GgufCursor(const uchar *data, quint64 size)
        : m_data(data)
        , m_size(size)
    {
    }

    [[nodiscard]] quint64 position() const { return m_position; }
    // Cannot wrap below zero, because read(), readString() and skip() move the position only after
    // checking that the bytes are there.
    [[nodiscard]] quint64 left() const { return m_size - m_position; }

    template <typename T> bool read(T &value)
    {
        if (left() < sizeof(T))
            return false;
        // Copied rather than cast, since values in the file follow texts of any length and need
        // not be aligned for T.
        std::memcpy(&value, m_data + m_position, sizeof(T));
        m_position += sizeof(T);
        return true;
    }
    bool readString(QByteArrayView &text)
    {
        quint64 length = 0;
        // The length is compared with what is left instead of being added to the position, so a
        // huge value cannot wrap around. On failure the cursor may already be past the length
        // field, so callers stop there.
        if (!read(length) || length > left())
            return false;
        text = QByteArrayView(m_data + m_position, qsizetype(length));
        m_position += length;
        return true;
    }
    bool skip(quint64 bytes)
    {
        if (bytes > left())
            return false;
        m_position += bytes;
        return true;
    }

private:
    const uchar *m_data;
    quint64 m_size;
    quint64 m_position = 0;
};

// Stays at its defaults when the key is missing or its value is not an array.
struct ArrayFacts {
    bool present = false;
    quint32 type = 0;
    quint64 count = 0;
};

struct TokenizerFacts {
    ArrayFacts tokens;
    ArrayFacts scores;
    ArrayFacts types;
    std::vector<QByteArrayView> tokenTexts;
};

/// Reads one value of `type` (an array only at the top level); fills `texts` with an array's
/// strings when given.
std::optional<QString> readValue(
    GgufCursor &cursor, quint32 type, ArrayFacts *facts, std::vector<QByteArrayView> *texts)
{
    if (type == ggufString) {
        QByteArrayView text;
        if (!cursor.readString(text))
            return u"file cut short in a text value"_s;
        return std::nullopt;
    }
    if (type != ggufArray) {
        const qsizetype size = fixedSize(type);
        if (size == 0)
            return u"unknown value type %1"_s.arg(type);
        if (!cursor.skip(quint64(size)))
            return u"file cut short in a value"_s;
        return std::nullopt;
    }
    quint32 elementType = 0;
    quint64 count = 0;
    if (!cursor.read(elementType) || !cursor.read(count))
        return u"file cut short in an array"_s;
    // Reached for arrays alone, so a tokenizer key holding a single number counts as absent: fatal
    // for the token list, ignored for scores and types.
    if (facts)
        *facts = { true, elementType, count };
    if (elementType == ggufString) {
        // Each element takes at least its length field.
        if (count > cursor.left() / 8)
            return u"array longer than the file"_s;
        // Comes after the count check, so a damaged count cannot reserve more than one view for
        // every 8 bytes left in the file.
        if (texts)
            texts->reserve(size_t(count));
        for (quint64 i = 0; i < count; ++i) {
            QByteArrayView text;
            if (!cursor.readString(text))
                return u"file cut short in an array of texts"_s;
            if (texts)
                texts->push_back(text);
        }
        return std::nullopt;
    }
    const qsizetype size = fixedSize(elementType);
    // An array inside an array ends here too, as fixedSize() gives 0 for it.
    if (size == 0)
        return u"unknown array element type %1"_s.arg(elementType);
    // Dividing avoids an overflow in count * size: with 100 bytes left and 8-byte elements, at
    // most 12 fit. Once this holds, the skip below cannot fail, so its result is not looked at.
    if (count > cursor.left() / quint64(size))
        return u"array longer than the file"_s;
    cursor.skip(count * quint64(size));
    return std::nullopt;
}

std::optional<QString> tokenizerProblem(const TokenizerFacts &facts)
{
    if (!facts.tokens.present || facts.tokens.type != ggufString)
        return u"no token list"_s;
    // The upper bound keeps every token index within a signed 32-bit number.
    if (facts.tokens.count == 0 || facts.tokens.count > quint64(std::numeric_limits<qint32>::max()))
        return u"token list of %1 entries"_s.arg(facts.tokens.count);
    if (facts.scores.present && facts.scores.count != facts.tokens.count)
        return u"%1 token scores for %2 tokens"_s.arg(facts.scores.count).arg(facts.tokens.count);
    if (facts.types.present && facts.types.count != facts.tokens.count)
        return u"%1 token types for %2 tokens"_s.arg(facts.types.count).arg(facts.tokens.count);
    // The runtime maps each text to one identifier (an empty text stands for "[EMPTY_<id>]").
    std::unordered_set<std::string_view> seen;
    seen.reserve(facts.tokenTexts.size());
    // Generated names wait until all real texts are in the set, so "[EMPTY_5]" is also caught when
    // the token with that very text comes after token 5.
    std::vector<std::string> emptyNames;
    for (size_t i = 0; i < facts.tokenTexts.size(); ++i) {
        const QByteArrayView text = facts.tokenTexts[i];
        if (text.isEmpty()) {
            emptyNames.push_back("[EMPTY_" + std::to_string(i) + ']');
            continue;
        }
        if (!seen.insert(std::string_view(text.data(), size_t(text.size()))).second)
            return u"token %1 repeats an earlier token"_s.arg(i);
    }
    for (const std::string &name : emptyNames) {
        // The set keeps views into these strings, which is why they go in only after emptyNames
        // has stopped growing; a reallocation would leave the views dangling.
        if (!seen.insert(name).second)
            return u"an empty token's name repeats a token"_s;
    }
    return std::nullopt;
}

/// The bytes of a tensor of `type` and shape `dims`; none when the type or shape is not valid.
std::optional<quint64> tensorBytes(quint32 type, const quint64 (&dims)[maxDimensions])
{
#ifdef QUORVEL_HAVE_LLAMA
    const LlamaLibrary *api = LlamaLibrary::get();
    // The range test must come before the cast to ggml_type and the size lookups, because the
    // number is straight from the file.
    if (!api || type >= quint32(GGML_TYPE_COUNT))
        return std::nullopt;
    const auto ggmlType = ggml_type(type);
    const quint64 block = quint64(api->ggml_blck_size(ggmlType));
    const quint64 blockBytes = quint64(api->ggml_type_size(ggmlType));
    // A row must be a whole number of blocks: with blocks of 32, a first dimension of 64 is two
    // blocks and 100 is refused. The zero test also keeps the modulo from dividing by zero.
    if (block == 0 || blockBytes == 0 || dims[0] % block != 0)
        return std::nullopt;
    quint64 bytes = dims[0] / block * blockBytes;
    for (quint32 d = 1; d < maxDimensions; ++d) {
        // Checks each further product before it is made; a zero dimension is let through without
        // the division and makes the size 0.
        if (dims[d] != 0 && bytes > std::numeric_limits<quint64>::max() / dims[d])
            return std::nullopt;
        bytes *= dims[d];
    }
    return bytes;
#else
    Q_UNUSED(type);
    Q_UNUSED(dims);
    // Without llama.cpp there are no type sizes, so a tensor counts as 0 bytes and only its offset
    // is held against the file.
    return 0;
#endif
}

std::optional<QString> check(const uchar *data, quint64 size)
{
    GgufCursor cursor(data, size);
    char magic[4] {};
    quint32 version = 0;
    qint64 tensorCount = 0;
    qint64 valueCount = 0;
    // The reads run left to right in file order and stop at the first failure: 4 + 4 + 8 + 8 = 24
    // bytes, the minimum size problem() asks for.
    if (!cursor.read(magic) || !cursor.read(version) || !cursor.read(tensorCount) || !cursor.read(valueCount))
        return u"file cut short in the header"_s;
    if (std::memcmp(magic, "GGUF", 4) != 0)
        return u"not a GGUF file"_s;
    if (version != 2 && version != 3)
        return u"GGUF version %1"_s.arg(version);
    // A pair takes at least 13 bytes (key length, value type, one byte), a tensor entry 24.
    if (valueCount < 0 || quint64(valueCount) > cursor.left() / 13)
        return u"%1 key-value pairs do not fit in the file"_s.arg(valueCount);
    if (tensorCount <= 0)
        return u"%1 tensors"_s.arg(tensorCount);
    // The 24 bytes are name length 8, dimension count 4, type 4 and offset 8, for an empty name
    // and no dimensions. This bound also limits the reserve() for the extents below.
    if (quint64(tensorCount) > cursor.left() / 24)
        return u"%1 tensors do not fit in the file"_s.arg(tensorCount);

    TokenizerFacts tokenizer;
    quint64 alignment = defaultAlignment;
    for (qint64 i = 0; i < valueCount; ++i) {
        QByteArrayView key;
        quint32 type = 0;
        if (!cursor.readString(key) || !cursor.read(type))
            return u"file cut short in the key-value pairs"_s;
        ArrayFacts *facts = nullptr;
        std::vector<QByteArrayView> *texts = nullptr;
        if (key == "tokenizer.ggml.tokens") {
            facts = &tokenizer.tokens;
            texts = &tokenizer.tokenTexts;
        } else if (key == "tokenizer.ggml.scores") {
            facts = &tokenizer.scores;
        } else if (key == "tokenizer.ggml.token_type") {
            facts = &tokenizer.types;
        }
        // Read here because readValue() skips numbers without returning them. The value is then
        // already consumed, so the loop must continue without calling readValue().
        if (key == "general.alignment") {
            quint32 value = 0;
            if (type != ggufU32 || !cursor.read(value))
                return u"unreadable alignment"_s;
            // A power of two has a single bit set: 64 & 63 is 0, while 48 & 47 is 32 and is
            // refused. Zero is ruled out separately, since the rounding below divides by the
            // alignment.
            if (value == 0 || (value & (value - 1)) != 0)
                return u"alignment %1 is not a power of two"_s.arg(value);
            alignment = value;
            continue;
        }
        if (const auto problem = readValue(cursor, type, facts, texts))
            return problem;
    }
    // Waits for the end of the pairs, as the token, score and type arrays may come in any order.
    if (const auto problem = tokenizerProblem(tokenizer))
        return problem;

    struct TensorExtent {
        quint64 offset;
        quint64 bytes;
    };
    // Offsets count from the start of the data section, which is not known until the whole table
    // is read, so the extents are collected first.
    std::vector<TensorExtent> extents;
    extents.reserve(size_t(tensorCount));
    for (qint64 i = 0; i < tensorCount; ++i) {
        QByteArrayView name;
        quint32 dimensions = 0;
        if (!cursor.readString(name) || !cursor.read(dimensions))
            return u"file cut short in the tensor table"_s;
        // Must precede the loop, which writes one entry of dims per dimension.
        if (dimensions > maxDimensions)
            return u"tensor %1 has %2 dimensions"_s.arg(i).arg(dimensions);
        // Dimensions the file leaves out stay 1 and do not change the product in tensorBytes().
        quint64 dims[maxDimensions] { 1, 1, 1, 1 };
        for (quint32 d = 0; d < dimensions; ++d) {
            qint64 extent = 0;
            if (!cursor.read(extent))
                return u"file cut short in the tensor table"_s;
            if (extent < 0)
                return u"tensor %1 has a negative extent"_s.arg(i);
            dims[d] = quint64(extent);
        }
        quint32 type = 0;
        quint64 offset = 0;
        if (!cursor.read(type) || !cursor.read(offset))
            return u"file cut short in the tensor table"_s;
        const std::optional<quint64> bytes = tensorBytes(type, dims);
        if (!bytes)
            return u"tensor %1 has an invalid type or shape"_s.arg(i);
        extents.push_back({ offset, *bytes });
    }
    const quint64 tableEnd = cursor.position();
    // Rounds up to the next multiple of the alignment: with 32, a table ending at 1000 gives 1031
    // / 32 * 32 = 1024, and one ending at 1024 stays there.
    const quint64 dataStart = (tableEnd + alignment - 1) / alignment * alignment;
    // Also keeps the subtraction below from wrapping.
    if (dataStart > size)
        return u"file cut short before the tensor data"_s;
    const quint64 dataSize = size - dataStart;
    for (size_t i = 0; i < extents.size(); ++i) {
        // Compares with the room after the offset rather than adding, which could overflow: in 100
        // bytes of data, offset 90 leaves 10, so a tensor of 20 bytes is refused.
        if (extents[i].offset > dataSize || extents[i].bytes > dataSize - extents[i].offset)
            return u"tensor %1 lies beyond the end of the file"_s.arg(i);
    }
    return std::nullopt;
}

} // namespace

std::optional<QString> problem(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return u"cannot open the file"_s;
    const qint64 size = file.size();
    if (size < 24)
        return u"file cut short in the header"_s;
    const uchar *data = file.map(0, size);
    if (!data)
        return u"cannot map the file"_s;
    std::optional<QString> result = check(data, quint64(size));
    // The result owns its text and the views ended with check(), so nothing refers to the mapping
    // any more.
    file.unmap(const_cast<uchar *>(data));
    return result;
}

} // namespace GgufCheck
