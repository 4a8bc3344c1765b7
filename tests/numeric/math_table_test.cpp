// SPDX-FileCopyrightText: 2026-2027 XXTEA Workbench developers
// SPDX-License-Identifier: MIT
// The math panel's whole computation (the parse of x and y, the chain, the 15-digit text, the
// errors) on the table of data/math_table.tsv, whose expected texts come from exact rational
// arithmetic in data/math_table.py, not from this code. It runs on every processor, on each way
// the processor has to compute the chain, so the digits are the same everywhere.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "numeric/arithmetic_error.h"
#include "tests/numeric/extended_paths.h"
#include "text/conversion_error.h"

#ifndef MATH_TABLE_FILE
#error "MATH_TABLE_FILE must name data/math_table.tsv"
#endif

namespace {

struct Row {
    int line;
    std::string x;
    std::string y;
    std::string kind;  // "ok" or "error"
    std::string text;  // the result's text, or the error's message
    std::string hex;   // the result as a hex float, for "ok"
};

std::vector<Row> ReadTable() {
    std::ifstream in(MATH_TABLE_FILE);
    std::vector<Row> rows;
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
        if (line.empty() || line[0] == '#') {
            continue;
        }
        std::vector<std::string> fields;
        for (size_t start = 0;;) {
            const size_t tab = line.find('\t', start);
            fields.push_back(line.substr(start, tab - start));
            if (tab == std::string::npos) {
                break;
            }
            start = tab + 1;
        }
        if (fields.size() != 5) {
            ADD_FAILURE() << MATH_TABLE_FILE << ":" << number << ": not five fields";
            continue;
        }
        rows.push_back({number, fields[0], fields[1], fields[2], fields[3], fields[4]});
    }
    return rows;
}

struct Outcome {
    std::string kind;
    std::string text;
    double result = 0;
};

// What the panel shows for the two texts: x parsed and rounded to double, y parsed, the chain's
// result rounded to double and formatted; or the first error's message.
template <typename Path>
Outcome Calculate(const std::string& xText, const std::string& yText) {
    try {
        const double x = Path::Round(Path::Parse(xText, "."));
        const int64_t y = ParseInt64(yText);
        const double r = Path::Round(Path::Sine(x, y));
        return {"ok", Path::Format(Path::From(r), "."), r};
    } catch (const ConversionError& e) {
        return {"error", std::string(e.Message())};
    } catch (const ArithmeticError& e) {
        return {"error", e.what()};
    }
}

template <typename Path>
class MathTableTest : public testing::Test {};
TYPED_TEST_SUITE(MathTableTest, ExtendedPaths, ExtendedPathName);

TYPED_TEST(MathTableTest, EveryRowGivesTheExactlyComputedText) {
    const std::vector<Row> rows = ReadTable();
    // A table cut short must not pass for a good one.
    ASSERT_GE(rows.size(), 300u) << MATH_TABLE_FILE;
    int failures = 0;
    for (const Row& row : rows) {
        const Outcome got = Calculate<TypeParam>(row.x, row.y);
        bool same = got.kind == row.kind && got.text == row.text;
        if (same && row.kind == "ok") {
            // The double itself, bit for bit, not only its 15 digits.
            const double expected = std::strtod(row.hex.c_str(), nullptr);
            same = std::memcmp(&expected, &got.result, sizeof expected) == 0;
        }
        if (!same) {
            char hex[40];
            std::snprintf(hex, sizeof hex, "%a", got.result);
            ADD_FAILURE() << "line " << row.line << ": x '" << row.x << "', y '" << row.y
                          << "'\n  expected " << row.kind << " " << row.text << " " << row.hex
                          << "\n  got      " << got.kind << " " << got.text << " "
                          << (got.kind == "ok" ? hex : "");
            ++failures;
        }
    }
    EXPECT_EQ(failures, 0) << "of " << rows.size() << " rows";
}

}  // namespace
