#include "support/TinyGgufModel.h"

#ifdef QUORVEL_HAVE_LLAMA

#include "models/local/LlamaLibrary.h"

#include <gguf.h>

#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryFile>

#include <optional>
#include <string>
#include <vector>

namespace {

constexpr int embedding = 16;
constexpr int heads = 2;
constexpr int feedForward = 32;
constexpr int eosToken = 2;

enum TokenType { normal = 1, unknown = 2, control = 3, byte = 6 };

// The writing functions, from the library the application opens at run time (the tests link none).
#define TINY_GGUF_FUNCTIONS(F)                                                                                         \
    F(gguf_init_empty)                                                                                                 \
    F(gguf_set_val_str)                                                                                                \
    F(gguf_set_val_u32)                                                                                                \
    F(gguf_set_val_f32)                                                                                                \
    F(gguf_set_arr_str)                                                                                                \
    F(gguf_set_arr_data)                                                                                               \
    F(gguf_add_tensor)                                                                                                 \
    F(gguf_write_to_file)                                                                                              \
    F(gguf_free)                                                                                                       \
    F(ggml_init)                                                                                                       \
    F(ggml_free)                                                                                                       \
    F(ggml_new_tensor_2d)                                                                                              \
    F(ggml_set_name)

struct GgufWriter {
#define TINY_GGUF_MEMBER(name) decltype(&::name) name = nullptr;
    TINY_GGUF_FUNCTIONS(TINY_GGUF_MEMBER)
#undef TINY_GGUF_MEMBER
};

/// Null when the library or one of the functions is missing.
const GgufWriter *writer()
{
    static const std::optional<GgufWriter> functions = []() -> std::optional<GgufWriter> {
        GgufWriter w;
#define TINY_GGUF_RESOLVE(name)                                                                                        \
    w.name = reinterpret_cast<decltype(&::name)>(LlamaLibrary::symbol(#name));                                         \
    if (!w.name)                                                                                                       \
        return std::nullopt;
        TINY_GGUF_FUNCTIONS(TINY_GGUF_RESOLVE)
#undef TINY_GGUF_RESOLVE
        return w;
    }();
    return functions ? &*functions : nullptr;
}

} // namespace

namespace TinyGgufModel {

bool available()
{
    return writer() != nullptr;
}

QByteArray bytes(const Spec &spec)
{
    const GgufWriter *api = writer();
    if (!api || spec.script.isEmpty() || spec.script.size() >= embedding)
        return {};

    // Vocabulary: specials, the 256 byte tokens, then the script's pieces.
    std::vector<std::string> tokens { "<unk>", "<s>", "</s>", "<|im_start|>", "<|im_end|>" };
    std::vector<qint32> types { unknown, control, control, control, control };
    for (int b = 0; b < 256; ++b) {
        tokens.push_back(
            QByteArray("<0x" + QByteArray::number(b, 16).toUpper().rightJustified(2, '0') + '>').toStdString());
        types.push_back(byte);
    }
    const int firstPiece = int(tokens.size());
    for (const QString &piece : spec.script) {
        tokens.push_back(piece.toStdString());
        types.push_back(normal);
    }
    const int vocab = int(tokens.size());
    const int pieces = int(spec.script.size());

    gguf_context *gguf = api->gguf_init_empty();
    api->gguf_set_val_str(gguf, "general.architecture", "llama");
    api->gguf_set_val_str(gguf, "general.name", "tiny");
    api->gguf_set_val_u32(gguf, "llama.context_length", spec.contextLength);
    api->gguf_set_val_u32(gguf, "llama.embedding_length", embedding);
    api->gguf_set_val_u32(gguf, "llama.block_count", 1);
    api->gguf_set_val_u32(gguf, "llama.feed_forward_length", feedForward);
    api->gguf_set_val_u32(gguf, "llama.attention.head_count", heads);
    api->gguf_set_val_u32(gguf, "llama.attention.head_count_kv", heads);
    api->gguf_set_val_f32(gguf, "llama.attention.layer_norm_rms_epsilon", 1e-5f);
    api->gguf_set_val_u32(gguf, "llama.vocab_size", vocab);
    api->gguf_set_val_str(gguf, "tokenizer.ggml.model", "llama");
    std::vector<const char *> tokenTexts;
    for (const std::string &t : tokens)
        tokenTexts.push_back(t.c_str());
    api->gguf_set_arr_str(gguf, "tokenizer.ggml.tokens", tokenTexts.data(), tokenTexts.size());
    const std::vector<float> scores(size_t(vocab), 0.0f);
    api->gguf_set_arr_data(gguf, "tokenizer.ggml.scores", GGUF_TYPE_FLOAT32, scores.data(), scores.size());
    api->gguf_set_arr_data(gguf, "tokenizer.ggml.token_type", GGUF_TYPE_INT32, types.data(), types.size());
    api->gguf_set_val_u32(gguf, "tokenizer.ggml.bos_token_id", 1);
    api->gguf_set_val_u32(gguf, "tokenizer.ggml.eos_token_id", eosToken);
    api->gguf_set_val_u32(gguf, "tokenizer.ggml.unknown_token_id", 0);
    api->gguf_set_val_str(gguf, "tokenizer.chat_template", spec.chatTemplate.constData());

    ggml_init_params params { size_t(16) * 1024 * 1024, nullptr, false };
    ggml_context *ctx = api->ggml_init(params);
    QRandomGenerator random(spec.seed);
    const auto matrix = [&](const char *name, int columns, int rows) {
        ggml_tensor *t = api->ggml_new_tensor_2d(ctx, GGML_TYPE_F32, columns, rows);
        api->ggml_set_name(t, name);
        auto *data = static_cast<float *>(t->data);
        for (int i = 0; i < columns * rows; ++i)
            data[i] = 0.0f;
        api->gguf_add_tensor(gguf, t);
        return data;
    };
    const auto randomMatrix = [&](const char *name, int columns, int rows) {
        float *data = matrix(name, columns, rows);
        for (int i = 0; i < columns * rows; ++i)
            data[i] = float(random.generateDouble() - 0.5) * 0.2f;
    };
    const auto ones = [&](const char *name) {
        float *data = matrix(name, embedding, 1);
        for (int i = 0; i < embedding; ++i)
            data[i] = 1.0f;
    };

    // Dimension 0 marks "any token but a piece", dimension i + 1 marks piece i.
    float *embed = matrix("token_embd.weight", embedding, vocab);
    for (int v = 0; v < vocab; ++v) {
        const int dim = v >= firstPiece ? v - firstPiece + 1 : 0;
        embed[v * embedding + dim] = 1.0f;
    }
    ones("output_norm.weight");
    float *output = matrix("output.weight", embedding, vocab);
    output[firstPiece * embedding + 0] = 10.0f; // anything -> the first piece
    for (int i = 0; i + 1 < pieces; ++i)
        output[(firstPiece + i + 1) * embedding + (i + 1)] = 10.0f; // piece i -> piece i + 1
    const int afterLast = spec.loop ? firstPiece : eosToken;
    output[afterLast * embedding + pieces] = 10.0f;

    ones("blk.0.attn_norm.weight");
    randomMatrix("blk.0.attn_q.weight", embedding, embedding);
    randomMatrix("blk.0.attn_k.weight", embedding, embedding);
    randomMatrix("blk.0.attn_v.weight", embedding, embedding);
    matrix("blk.0.attn_output.weight", embedding, embedding); // zero: attention adds nothing
    ones("blk.0.ffn_norm.weight");
    randomMatrix("blk.0.ffn_gate.weight", embedding, feedForward);
    randomMatrix("blk.0.ffn_up.weight", embedding, feedForward);
    matrix("blk.0.ffn_down.weight", feedForward, embedding); // zero: the feed-forward adds nothing

    QByteArray result;
    QTemporaryFile file;
    if (file.open()) {
        const QByteArray path = QFile::encodeName(file.fileName());
        if (api->gguf_write_to_file(gguf, path.constData(), false))
            result = file.readAll();
    }
    api->gguf_free(gguf);
    api->ggml_free(ctx);
    return result;
}

} // namespace TinyGgufModel

#else

namespace TinyGgufModel {
bool available()
{
    return false;
}
QByteArray bytes(const Spec &)
{
    return {};
}
} // namespace TinyGgufModel

#endif
