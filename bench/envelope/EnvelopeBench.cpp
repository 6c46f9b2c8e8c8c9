// Seal and open of a 1 MiB text in the at-rest envelope, against a bare AES-256-GCM round trip of
// the same bytes; prints the ratios (envelope cost / bare cipher cost). The UTF-8 form is what files
// and database columns go through; the QString form adds the conversions to and from UTF-16.
//
// The envelope hands out new buffers on every call (the envelope, the opened text), so on machines
// where first touches of fresh pages are dear, page faults weigh in. "--keep-heap" tells the C
// library to keep freed memory and measures the envelope's own work.
//
// "--rounds=N" runs N round trips of each form and of the bare cipher outside the benchmark library,
// for instruction counts: valgrind --tool=callgrind --toggle-collect='*textRoundTrip*' (or
// '*utf8RoundTrip*', '*bareRoundTrip*') bench_envelope --rounds=10, then divide by N.
#include "account/AtRestEnvelope.h"

#include "CpuTimeReporter.h"
#include "MedianReporter.h"

#include <benchmark/benchmark.h>

#include <QtCore/QString>

#include <openssl/evp.h>
#include <openssl/rand.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <malloc.h>
#include <string>
#include <utility>

namespace {

constexpr qsizetype textSize = 1024 * 1024;

// JSON-like text of exactly 1 MiB, the shape of a store's file.
const QString &sampleText()
{
    static const QString text = [] {
        QString s;
        s.reserve(textSize);
        for (int i = 0; s.size() < textSize; ++i)
            s += QStringLiteral("{\"id\":\"%1\",\"text\":\"remembers the quarterly review\"},").arg(i);
        s.truncate(textSize);
        return s;
    }();
    return text;
}

const AtRestKey &benchKey()
{
    static const AtRestKey key = [] {
        QByteArray bytes(AtRestKey::size, Qt::Uninitialized);
        RAND_bytes(reinterpret_cast<unsigned char *>(bytes.data()), AtRestKey::size);
        return *AtRestKey::fromBytes(bytes);
    }();
    return key;
}

const QByteArray &sampleUtf8()
{
    static const QByteArray bytes = sampleText().toUtf8();
    return bytes;
}

// One round trip each; apart from the benchmarks so that an instruction count can pick them out.
[[gnu::noinline]] bool utf8RoundTrip(const QByteArray &plain)
{
    const std::optional<QByteArray> envelope = AtRestEnvelope::sealUtf8(plain, benchKey());
    std::optional<QByteArray> opened = AtRestEnvelope::openUtf8(*envelope, benchKey());
    benchmark::DoNotOptimize(opened);
    return opened && opened->size() == plain.size();
}

[[gnu::noinline]] bool textRoundTrip(const QString &text)
{
    const std::optional<QString> envelope = AtRestEnvelope::seal(text, benchKey());
    std::optional<QString> opened = AtRestEnvelope::open(*envelope, benchKey());
    benchmark::DoNotOptimize(opened);
    return opened && opened->size() == text.size();
}

// The baseline: the cipher alone on the same bytes, fresh nonce, tag made and checked.
class BareCipher {
public:
    explicit BareCipher(const QByteArray &plain)
        : m_plain(plain)
        , m_sealed(plain.size(), Qt::Uninitialized)
        , m_opened(plain.size(), Qt::Uninitialized)
    {
    }

    [[gnu::noinline]] bool bareRoundTrip()
    {
        const auto size = static_cast<int>(m_plain.size());
        unsigned char nonce[12];
        unsigned char tag[16];
        const auto *in = reinterpret_cast<const unsigned char *>(m_plain.constData());
        auto *mid = reinterpret_cast<unsigned char *>(m_sealed.data());
        auto *out = reinterpret_cast<unsigned char *>(m_opened.data());
        int written = 0;
        RAND_bytes(nonce, sizeof nonce);
        EVP_CIPHER_CTX *context = EVP_CIPHER_CTX_new();
        EVP_EncryptInit_ex(context, EVP_aes_256_gcm(), nullptr, benchKey().data(), nonce);
        EVP_EncryptUpdate(context, mid, &written, in, size);
        EVP_EncryptFinal_ex(context, mid + written, &written);
        EVP_CIPHER_CTX_ctrl(context, EVP_CTRL_GCM_GET_TAG, sizeof tag, tag);
        EVP_CIPHER_CTX_free(context);

        context = EVP_CIPHER_CTX_new();
        EVP_DecryptInit_ex(context, EVP_aes_256_gcm(), nullptr, benchKey().data(), nonce);
        EVP_DecryptUpdate(context, out, &written, mid, size);
        EVP_CIPHER_CTX_ctrl(context, EVP_CTRL_GCM_SET_TAG, sizeof tag, tag);
        const bool ok = EVP_DecryptFinal_ex(context, out + written, &written) == 1;
        EVP_CIPHER_CTX_free(context);
        benchmark::DoNotOptimize(out);
        return ok;
    }

private:
    const QByteArray &m_plain;
    QByteArray m_sealed;
    QByteArray m_opened;
};

void envelopeSealOpen(benchmark::State &state)
{
    const QByteArray &plain = sampleUtf8();
    for (auto _ : state) {
        if (!utf8RoundTrip(plain))
            state.SkipWithError("round trip failed");
    }
    state.SetBytesProcessed(state.iterations() * textSize);
}

void envelopeTextSealOpen(benchmark::State &state)
{
    const QString &text = sampleText();
    for (auto _ : state) {
        if (!textRoundTrip(text))
            state.SkipWithError("round trip failed");
    }
    state.SetBytesProcessed(state.iterations() * textSize);
}

void bareCipherRoundTrip(benchmark::State &state)
{
    BareCipher bare(sampleUtf8());
    for (auto _ : state) {
        if (!bare.bareRoundTrip())
            state.SkipWithError("tag check failed");
    }
    state.SetBytesProcessed(state.iterations() * textSize);
}

// N round trips of each, the sample and the key (with the random source behind it) made first;
// false when one fails.
bool runRounds(int rounds)
{
    (void)benchKey();
    const QString &text = sampleText();
    const QByteArray &plain = sampleUtf8();
    BareCipher bare(plain);
    bool ok = true;
    for (int i = 0; i < rounds; ++i)
        ok = utf8RoundTrip(plain) && ok;
    for (int i = 0; i < rounds; ++i)
        ok = textRoundTrip(text) && ok;
    for (int i = 0; i < rounds; ++i)
        ok = bare.bareRoundTrip() && ok;
    std::printf("%d round trips of each form and of the bare cipher%s\n", rounds, ok ? "" : ": one failed");
    return ok;
}

BENCHMARK(envelopeSealOpen)->Unit(benchmark::kMillisecond);
BENCHMARK(envelopeTextSealOpen)->Unit(benchmark::kMillisecond);
BENCHMARK(bareCipherRoundTrip)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    bool keepHeap = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "--rounds=", 9) == 0)
            return runRounds(std::atoi(argv[i] + 9)) ? 0 : 1;
        if (std::strcmp(argv[i], "--keep-heap") == 0) {
            keepHeap = true;
            for (int j = i; j + 1 < argc; ++j)
                argv[j] = argv[j + 1];
            --argc;
            break;
        }
    }
    if (keepHeap) {
        mallopt(M_MMAP_THRESHOLD, 64 * 1024 * 1024);
        mallopt(M_TRIM_THRESHOLD, 256 * 1024 * 1024);
    }
    CpuTimeReporter reporter;
    if (!BenchMain::runBenchmarks(argc, argv, reporter))
        return 1;
    const auto bare = reporter.times.find("bareCipherRoundTrip");
    for (const auto &[name, label] : { std::pair { "envelopeSealOpen", "UTF-8 form" },
             std::pair { "envelopeTextSealOpen", "QString form" } }) {
        const auto envelope = reporter.times.find(name);
        if (envelope == reporter.times.end() || bare == reporter.times.end() || bare->second <= 0)
            continue;
        std::printf("envelope seal+open of 1 MiB, %s%s: %.3f ms CPU, bare AES-256-GCM round trip: %.3f ms CPU, ratio %.2f\n",
            label, keepHeap ? " (heap kept)" : "", envelope->second, bare->second, envelope->second / bare->second);
    }
    return 0;
}
