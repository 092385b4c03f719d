// The save library's ciphers over a 64 KiB save body beside nettle called
// directly on the same bytes: AES-256-CBC with PKCS#7 padding both ways, and
// the library's own MD5 against nettle's.
#include <benchmark/benchmark.h>
#include "Benchmarks/BenchmarkPair.h"
#include <nettle/aes.h>
#include <nettle/cbc.h>
#include <nettle/md5.h>
#include <cstring>
#include <random>
#include <vector>
#include "Libraries/Vaultkeep/Vx2Crypto.h"

namespace
{
using TalvernSecurity::AESEncryptor;
using TalvernSecurity::Bytes;
using TalvernSecurity::MD5Core;

// 65,536 bytes is a whole number of 16-byte blocks, so the padding adds a full block and the
// ciphertext is 65,552 bytes long.
constexpr size_t kBodySize = 64 * 1024;

// The seed is fixed, so each run measures the same bytes. Each byte is the low eight bits of one
// generator output.
Bytes RandomBytes(size_t n, unsigned seed)
{
    std::mt19937 random(seed);
    Bytes bytes(n);
    for (uint8_t& b : bytes)
        b = uint8_t(random());
    return bytes;
}

const Bytes& Body()
{
    static const Bytes body = RandomBytes(kBodySize, 11);
    return body;
}
const Bytes& Key()
{
    static const Bytes key = RandomBytes(32, 12);
    return key;
}
const Bytes& IV()
{
    static const Bytes iv = RandomBytes(16, 13);
    return iv;
}

// What the library's cipher step amounts to: the padded copy, then CBC.
void NettleEncrypt(const Bytes& in, Bytes& out)
{
    // The result runs from 1 to 16, never 0: ten bytes over a block give 6, and an exact multiple
    // gives 16. The last byte of the padded text can therefore always tell how much to remove.
    const size_t padding = AES_BLOCK_SIZE - in.size() % AES_BLOCK_SIZE;
    out.assign(in.begin(), in.end());
    out.insert(out.end(), padding, uint8_t(padding));
    aes256_ctx ctx;
    aes256_set_encrypt_key(&ctx, Key().data());
    // CBC writes the chaining value back into this buffer, so it works on a copy and the shared IV
    // stays the same for the next call.
    uint8_t iv[AES_BLOCK_SIZE];
    std::memcpy(iv, IV().data(), sizeof(iv));
    // Encrypts in place, which CBC in nettle allows. The length must be a multiple of the block
    // size, and the padding above ensures that.
    cbc_encrypt(&ctx, reinterpret_cast<nettle_cipher_func*>(aes256_encrypt), AES_BLOCK_SIZE, iv, out.size(), out.data(), out.data());
}

void BM_SaveCipherEncrypt(benchmark::State& state)
{
    Bytes out;
    for (auto _ : state)
    {
        AESEncryptor::iEncrypt(Body().data(), Body().size(), Key(), IV(), out);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kBodySize));
    NameBaseline(state, "BM_NettleCbcEncrypt");
}

void BM_NettleCbcEncrypt(benchmark::State& state)
{
    Bytes out;
    for (auto _ : state)
    {
        NettleEncrypt(Body(), out);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kBodySize));
}

void BM_SaveCipherDecrypt(benchmark::State& state)
{
    Bytes cipher, out;
    // The input comes from nettle, so both decrypt benchmarks work on the same ciphertext.
    NettleEncrypt(Body(), cipher);
    for (auto _ : state)
    {
        AESEncryptor::iDecrypt(cipher.data(), cipher.size(), Key(), IV(), out);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kBodySize));
    NameBaseline(state, "BM_NettleCbcDecrypt");
}

// The copy, CBC, and the padding taken off unchecked.
void BM_NettleCbcDecrypt(benchmark::State& state)
{
    Bytes cipher, out;
    NettleEncrypt(Body(), cipher);
    aes256_ctx ctx;
    aes256_set_decrypt_key(&ctx, Key().data());
    for (auto _ : state)
    {
        // Decryption overwrites its buffer, so each pass starts from a fresh copy of the
        // ciphertext and, below, of the IV.
        out.assign(cipher.begin(), cipher.end());
        uint8_t iv[AES_BLOCK_SIZE];
        std::memcpy(iv, IV().data(), sizeof(iv));
        cbc_decrypt(&ctx, reinterpret_cast<nettle_cipher_func*>(aes256_decrypt), AES_BLOCK_SIZE, iv, out.size(), out.data(), out.data());
        // The last byte holds the padding length. Here it is 16, which takes 65,552 bytes back to
        // 65,536.
        out.resize(out.size() - out.back());
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kBodySize));
}

void BM_SaveMD5(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(MD5Core::GetHash(Body().data(), Body().size()));
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kBodySize));
    NameBaseline(state, "BM_NettleMD5");
}

void BM_NettleMD5(benchmark::State& state)
{
    for (auto _ : state)
    {
        // The context is set up anew for each pass, so every digest covers the body once and
        // includes the cost of starting and finishing the hash.
        md5_ctx ctx;
        md5_init(&ctx);
        md5_update(&ctx, Body().size(), Body().data());
        uint8_t digest[MD5_DIGEST_SIZE];
        md5_digest(&ctx, sizeof(digest), digest);
        benchmark::DoNotOptimize(digest);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kBodySize));
}
} // namespace

BENCHMARK(BM_SaveCipherEncrypt)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_NettleCbcEncrypt)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SaveCipherDecrypt)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_NettleCbcDecrypt)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SaveMD5)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_NettleMD5)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
