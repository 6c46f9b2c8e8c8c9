#include "TinyOnnxCtcModel.h"

#include <cstring>
#include <initializer_list>
#include <vector>

namespace {

// Protocol-buffer wire format, just what an ONNX model file needs.
class Message {
public:
    Message &varint(int field, quint64 value)
    {
        key(field, 0);
        putVarint(value);
        return *this;
    }
    Message &fixed32(int field, float value)
    {
        key(field, 5);
        quint32 bits = 0;
        std::memcpy(&bits, &value, sizeof bits);
        for (int i = 0; i < 4; ++i)
            m_bytes.append(char((bits >> (8 * i)) & 0xff));
        return *this;
    }
    Message &bytes(int field, const QByteArray &value)
    {
        key(field, 2);
        putVarint(quint64(value.size()));
        m_bytes.append(value);
        return *this;
    }
    Message &message(int field, const Message &value) { return bytes(field, value.m_bytes); }
    [[nodiscard]] const QByteArray &data() const { return m_bytes; }

private:
    void key(int field, int wireType) { putVarint(quint64(field) << 3 | quint64(wireType)); }
    void putVarint(quint64 value)
    {
        do {
            char byte = char(value & 0x7f);
            value >>= 7;
            if (value)
                byte = char(byte | 0x80);
            m_bytes.append(byte);
        } while (value);
    }
    QByteArray m_bytes;
};

constexpr int floatType = 1;
constexpr int int64Type = 7;

Message floatTensor(const QByteArray &name, std::initializer_list<qint64> dims, std::initializer_list<float> values)
{
    Message t;
    for (qint64 d : dims)
        t.varint(1, quint64(d));
    t.varint(2, floatType).bytes(8, name);
    QByteArray raw;
    for (float v : values)
        raw.append(reinterpret_cast<const char *>(&v), sizeof v); // little-endian, as ONNX stores it
    return t.bytes(9, raw);
}

Message int64Scalar(const QByteArray &name, qint64 value)
{
    Message t;
    t.varint(2, int64Type).bytes(8, name);
    return t.bytes(9, QByteArray(reinterpret_cast<const char *>(&value), sizeof value));
}

struct Attribute {
    QByteArray name;
    std::vector<qint64> ints; // INTS when more than one or `list`
    bool list = false;
};

Message node(const QByteArray &op, std::initializer_list<QByteArray> inputs, const QByteArray &output,
    const std::vector<Attribute> &attributes = {})
{
    Message n;
    for (const QByteArray &in : inputs)
        n.bytes(1, in);
    n.bytes(2, output).bytes(3, output + "_node").bytes(4, op);
    for (const Attribute &a : attributes) {
        Message attr;
        attr.bytes(1, a.name);
        if (a.list) {
            for (qint64 v : a.ints)
                attr.varint(8, quint64(v));
            attr.varint(20, 7); // INTS
        } else {
            attr.varint(3, quint64(a.ints.front())).varint(20, 2); // INT
        }
        n.message(5, attr);
    }
    return n;
}

Message valueInfo(const QByteArray &name, int elementType, std::initializer_list<QByteArray> dims)
{
    Message shape;
    for (const QByteArray &d : dims) {
        Message dim;
        bool isNumber = false;
        const qint64 value = d.toLongLong(&isNumber);
        if (isNumber)
            dim.varint(1, quint64(value));
        else
            dim.bytes(2, d);
        shape.message(1, dim);
    }
    Message tensorType;
    tensorType.varint(1, quint64(elementType)).message(2, shape);
    Message type;
    type.message(1, tensorType);
    Message info;
    return info.bytes(1, name).message(2, type);
}

Message metadata(const QByteArray &key, const QByteArray &value)
{
    Message entry;
    return entry.bytes(1, key).bytes(2, value);
}

} // namespace

namespace TinyOnnxCtcModel {

QByteArray modelBytes(float threshold)
{
    Message graph;
    // Features arrive as (batch, 80, frames).
    graph.message(1, node("ReduceMean", { "audio_signal" }, "mean", { { "axes", { 1, 2 }, true }, { "keepdims", { 1 } } }))
        .message(1, node("Greater", { "mean", "threshold" }, "loud_bool"))
        .message(1, node("Cast", { "loud_bool" }, "loud", { { "to", { floatType } } }))
        .message(1, node("ReduceMean", { "audio_signal" }, "per_frame", { { "axes", { 1 }, true }, { "keepdims", { 1 } } }))
        .message(1, node("Mul", { "per_frame", "zero" }, "zeros"))
        .message(1, node("Add", { "zeros", "one" }, "ones"))
        .message(1, node("CumSum", { "ones", "time_axis" }, "position"))
        .message(1, node("Transpose", { "position" }, "position_t", { { "perm", { 0, 2, 1 }, true } }))
        .message(1, node("Less", { "position_t", "one_and_half" }, "first_bool"))
        .message(1, node("Cast", { "first_bool" }, "first", { { "to", { floatType } } }))
        .message(1, node("Sub", { "one", "first" }, "rest"))
        .message(1, node("Mul", { "first", "hello_row" }, "hello_part"))
        .message(1, node("Mul", { "rest", "world_row" }, "world_part"))
        .message(1, node("Add", { "hello_part", "world_part" }, "spoken"))
        .message(1, node("Mul", { "spoken", "loud" }, "spoken_gated"))
        .message(1, node("Sub", { "one", "loud" }, "quiet"))
        .message(1, node("Mul", { "quiet", "blank_row" }, "blank_gated"))
        .message(1, node("Add", { "spoken_gated", "blank_gated" }, "logprobs"))
        .bytes(2, "tiny_ctc")
        .message(5, floatTensor("threshold", {}, { threshold }))
        .message(5, floatTensor("zero", {}, { 0.0f }))
        .message(5, floatTensor("one", {}, { 1.0f }))
        .message(5, floatTensor("one_and_half", {}, { 1.5f }))
        .message(5, int64Scalar("time_axis", 2))
        .message(5, floatTensor("hello_row", { 3 }, { 0.0f, 10.0f, 0.0f }))
        .message(5, floatTensor("world_row", { 3 }, { 0.0f, 0.0f, 10.0f }))
        .message(5, floatTensor("blank_row", { 3 }, { 10.0f, 0.0f, 0.0f }))
        .message(11, valueInfo("audio_signal", floatType, { "N", "80", "T" }))
        .message(11, valueInfo("length", int64Type, { "N" }))
        .message(12, valueInfo("logprobs", floatType, { "N", "T", "3" }));

    Message opset;
    opset.bytes(1, "").varint(2, 13);
    Message model;
    model.varint(1, 7).bytes(2, "quorvel-tests").message(7, graph).message(8, opset);
    model.message(14, metadata("vocab_size", "3"))
        .message(14, metadata("subsampling_factor", "1"))
        .message(14, metadata("normalize_type", "NA"));
    return model.data();
}

QByteArray tokensText()
{
    return QByteArray("<blk> 0\n") + "\xe2\x96\x81hello 1\n" + "\xe2\x96\x81world 2\n";
}

} // namespace TinyOnnxCtcModel
