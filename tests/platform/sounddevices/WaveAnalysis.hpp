#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

// Reading captured sound back: its samples, its sounding parts and silent gaps, and the pitch
// of a part.
namespace zep::waves {

namespace fs = std::filesystem;

struct Wave {
    std::uint32_t rate = 0;
    std::vector<std::int16_t> samples;
};

inline std::uint32_t littleEndian(const std::string& bytes, std::size_t at, int size) {
    std::uint32_t value = 0;
    for (int i = size - 1; i >= 0; --i) {
        value = value << 8 | static_cast<unsigned char>(bytes.at(at + static_cast<std::size_t>(i)));
    }
    return value;
}

// Reads a 16-bit mono PCM WAV file.
inline Wave readWave(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    Wave wave;
    if (bytes.size() < 12 || bytes.compare(0, 4, "RIFF") != 0 || bytes.compare(8, 4, "WAVE") != 0) {
        ADD_FAILURE() << "not a WAV file: " << path;
        return wave;
    }
    for (std::size_t at = 12; at + 8 <= bytes.size();) {
        const std::string id = bytes.substr(at, 4);
        const std::uint32_t size = littleEndian(bytes, at + 4, 4);
        const std::size_t body = at + 8;
        if (id == "fmt ") {
            EXPECT_EQ(littleEndian(bytes, body, 2), 1U) << "PCM";
            EXPECT_EQ(littleEndian(bytes, body + 2, 2), 1U) << "mono";
            EXPECT_EQ(littleEndian(bytes, body + 14, 2), 16U) << "16-bit";
            wave.rate = littleEndian(bytes, body + 4, 4);
        } else if (id == "data") {
            EXPECT_LE(body + size, bytes.size()) << "the header's data size is complete";
            wave.samples.resize(std::min<std::size_t>(size, bytes.size() - body) / 2);
            std::memcpy(wave.samples.data(), bytes.data() + body, wave.samples.size() * 2);
        }
        at = body + size + (size & 1U);
    }
    return wave;
}

// A stretch of sound or of silence in the stream, in samples.
struct Part {
    bool sounding;
    std::size_t begin;
    std::size_t end;
};

// Splits the stream into sounding parts and silent gaps; a wave may touch zero for a sample at
// an edge, so only a run of zeros longer than a millisecond counts as a gap.
inline std::vector<Part> splitParts(const Wave& wave) {
    const std::size_t minGap = wave.rate / 1000;
    const auto& s = wave.samples;
    std::vector<Part> parts;
    std::size_t soundFrom = 0;
    for (std::size_t i = 0; i < s.size();) {
        if (s[i] != 0) {
            ++i;
            continue;
        }
        std::size_t end = i;
        while (end < s.size() && s[end] == 0)
            ++end;
        if (end - i >= minGap || end == s.size()) {
            if (i > soundFrom) parts.push_back({true, soundFrom, i});
            parts.push_back({false, i, end});
            soundFrom = end;
        }
        i = end;
    }
    if (soundFrom < s.size()) parts.push_back({true, soundFrom, s.size()});
    return parts;
}

// The frequency of a square wave from its zero crossings, each located between two samples by
// linear interpolation and fitted by least squares against its count.
inline double frequencyOf(const Wave& wave, const Part& part) {
    std::vector<double> crossings;
    std::size_t last = part.begin;
    for (std::size_t i = part.begin + 1; i < part.end; ++i) {
        const double a = wave.samples[last];
        const double b = wave.samples[i];
        if (b == 0) continue;
        if ((a > 0) != (b > 0) && a != 0) {
            crossings.push_back(i - last == 1 ? static_cast<double>(last) + a / (a - b)
                                              : static_cast<double>(last + 1));
        }
        last = i;
    }
    const auto n = static_cast<double>(crossings.size());
    double sumK = 0;
    double sumT = 0;
    double sumKK = 0;
    double sumKT = 0;
    for (std::size_t k = 0; k < crossings.size(); ++k) {
        const auto kk = static_cast<double>(k);
        sumK += kk;
        sumT += crossings[k];
        sumKK += kk * kk;
        sumKT += kk * crossings[k];
    }
    const double halfPeriod = (n * sumKT - sumK * sumT) / (n * sumKK - sumK * sumK);
    return wave.rate / (2 * halfPeriod);
}

inline double millisecondsOf(const Wave& wave, const Part& part) {
    return 1000.0 * static_cast<double>(part.end - part.begin) / wave.rate;
}

// Raw 16-bit little-endian mono samples, as a sound server's recorder writes them.
inline Wave readRaw(const std::filesystem::path& path, std::uint32_t rate) {
    std::ifstream in(path, std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    Wave wave;
    wave.rate = rate;
    wave.samples.resize(bytes.size() / 2);
    std::memcpy(wave.samples.data(), bytes.data(), wave.samples.size() * 2);
    return wave;
}

}  // namespace zep::waves
