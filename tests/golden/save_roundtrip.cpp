// Opens each raw data file as 打开 does and stores it again as 保存 does, in a window without a
// screen over a scratch program folder, and prints one line per file: the name as given and the
// first 16 hexadecimal digits of the SHA-256 of the saved bytes, or what stopped it
// (not-opened, open-refused, refused, failed).
//
//   tarnelo-golden-save FILE...
#include "app/file_commands.hpp"
#include "app/window_sheet.hpp"
#include "files/file_io.hpp"
#include "files/record_header.hpp"
#include "support/headless_window.hpp"
#include "support/scratch_program_folder.hpp"
#include "window/program_paths.hpp"

#include <array>
#include <cstdint>
#include <cstdio>
#include <string>

namespace {

using tarnelo::HeadlessWindow;
using tarnelo::OpenOutcome;
using tarnelo::SaveOutcome;

// SHA-256 (FIPS 180-4), whole message at once; the first eight bytes as hexadecimal.
std::string sha16(const std::string& message) {
    static constexpr std::array<std::uint32_t, 64> k{
        0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4,
        0xab1c5ed5, 0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe,
        0x9bdc06a7, 0xc19bf174, 0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f,
        0x4a7484aa, 0x5cb0a9dc, 0x76f988da, 0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7,
        0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967, 0x27b70a85, 0x2e1b2138, 0x4d2c6dfc,
        0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85, 0xa2bfe8a1, 0xa81a664b,
        0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070, 0x19a4c116,
        0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
        0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7,
        0xc67178f2};
    std::array<std::uint32_t, 8> h{0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a,
                                   0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19};
    std::string data = message;
    data += '\x80';
    while (data.size() % 64 != 56) {
        data += '\0';
    }
    const std::uint64_t bits = static_cast<std::uint64_t>(message.size()) * 8;
    for (int shift = 56; shift >= 0; shift -= 8) {
        data += static_cast<char>((bits >> shift) & 0xff);
    }
    const auto rotr = [](std::uint32_t x, int n) { return (x >> n) | (x << (32 - n)); };
    for (std::size_t block = 0; block < data.size(); block += 64) {
        std::array<std::uint32_t, 64> w{};
        for (std::size_t i = 0; i < 16; ++i) {
            for (std::size_t b = 0; b < 4; ++b) {
                w[i] = (w[i] << 8) | static_cast<unsigned char>(data[block + 4 * i + b]);
            }
        }
        for (std::size_t i = 16; i < 64; ++i) {
            const std::uint32_t s0 = rotr(w[i - 15], 7) ^ rotr(w[i - 15], 18) ^ (w[i - 15] >> 3);
            const std::uint32_t s1 = rotr(w[i - 2], 17) ^ rotr(w[i - 2], 19) ^ (w[i - 2] >> 10);
            w[i] = w[i - 16] + s0 + w[i - 7] + s1;
        }
        std::array<std::uint32_t, 8> v = h;
        for (std::size_t i = 0; i < 64; ++i) {
            const std::uint32_t s1 = rotr(v[4], 6) ^ rotr(v[4], 11) ^ rotr(v[4], 25);
            const std::uint32_t ch = (v[4] & v[5]) ^ (~v[4] & v[6]);
            const std::uint32_t t1 = v[7] + s1 + ch + k[i] + w[i];
            const std::uint32_t s0 = rotr(v[0], 2) ^ rotr(v[0], 13) ^ rotr(v[0], 22);
            const std::uint32_t maj = (v[0] & v[1]) ^ (v[0] & v[2]) ^ (v[1] & v[2]);
            v = {t1 + s0 + maj, v[0], v[1], v[2], v[3] + t1, v[4], v[5], v[6]};
        }
        for (std::size_t i = 0; i < 8; ++i) {
            h[i] += v[i];
        }
    }
    std::array<char, 17> hex{};
    std::snprintf(hex.data(), hex.size(), "%08x%08x", static_cast<unsigned>(h[0]),
                  static_cast<unsigned>(h[1]));
    return hex.data();
}

// What became of one file.
std::string roundTrip(const std::filesystem::path& file) {
    const tarnelo::ScratchProgramFolder folder;
    if (!folder.valid()) {
        return "no-scratch-folder";
    }
    HeadlessWindow window(folder.path());
    tarnelo::layoutSheet(window);
    switch (tarnelo::openRawDataFile(window, file).outcome) {
    case OpenOutcome::Cancelled:
    case OpenOutcome::NotOpened:
        return "not-opened";
    case OpenOutcome::Refused:
        return "open-refused";
    case OpenOutcome::Incomplete:
    case OpenOutcome::Opened:
        break;
    }
    const std::filesystem::path saved = folder.path() / "saved.dat";
    window.answerFileDialog(tarnelo::ctl::通用对话框保存, saved);
    switch (tarnelo::saveCommand(window).status) {
    case SaveOutcome::Status::Saved:
        break;
    case SaveOutcome::Status::Refused:
        return "refused";
    case SaveOutcome::Status::Cancelled:
    case SaveOutcome::Status::Failed:
        return "failed";
    }
    const auto bytes = tarnelo::readFileBytes(saved);
    return bytes ? sha16(*bytes) : "unreadable";
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fputs("usage: tarnelo-golden-save FILE...\n", stderr);
        return 2;
    }
    tarnelo::setWritesFlushedToDisk(false);
    for (int i = 1; i < argc; ++i) {
        const std::string line =
            std::string(argv[i]) + " " + roundTrip(tarnelo::paths::fromUtf8(argv[i])) + "\n";
        std::fputs(line.c_str(), stdout);
    }
    return 0;
}
