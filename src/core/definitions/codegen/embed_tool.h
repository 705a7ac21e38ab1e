// What the build tools that compile a data file into the core share: reading the file, walking its
// LF-ended lines, telling a fault in the data with its line, and writing the generated source.
#pragma once

#include <cstddef>
#include <fstream>
#include <functional>
#include <iostream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <string_view>

namespace segvane::codegen {

// A fault in the data, with the number of its line where it has one.
struct DataError : std::runtime_error {
    using std::runtime_error::runtime_error;
    std::size_t line = 0;
};

// Calls `read_line` with each line of `data` (without its LF), in order. A line holding a CR is
// refused; a DataError from `read_line` is given the number of its line (from 1).
template <typename ReadLine>
void ForEachLine(const std::string& data, ReadLine&& read_line) {
    std::size_t line_number = 0;
    for (std::size_t start = 0; start < data.size();) {
        const std::size_t end = data.find('\n', start);
        const std::string_view line = std::string_view(data).substr(start, end - start);
        start = end + 1;
        ++line_number;
        try {
            if (line.find('\r') != std::string_view::npos) {
                throw DataError("CR in line (line ends must be LF)");
            }
            read_line(line);
        } catch (DataError& error) {
            error.line = line_number;
            throw;
        }
    }
}

// The tool's whole run for `<tool> <data file> <output.cpp>`: reads the data file, refuses one
// that is empty or whose last line has no line end, has `generate` turn the data into C++ source
// (throwing DataError for a fault) and writes that source. Returns the exit status: 2 for a wrong
// command line; 1, with a message on stderr naming the file (and line), when the data cannot be
// read, is refused, or the source cannot be written.
inline int RunEmbedTool(int argc, char** argv, const char* usage,
                        const std::function<std::string(const std::string& data)>& generate) {
    if (argc != 3) {
        std::cerr << "usage: " << usage << '\n';
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    if (!in) {
        std::cerr << argv[1] << ": cannot read\n";
        return 1;
    }
    const std::string data{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    std::string source;
    try {
        if (data.empty() || data.back() != '\n') {
            throw DataError("empty, or the last line has no line end");
        }
        source = generate(data);
    } catch (const DataError& error) {
        std::cerr << argv[1] << ':';
        if (error.line != 0) std::cerr << error.line << ':';
        std::cerr << ' ' << error.what() << '\n';
        return 1;
    }
    std::ofstream out(argv[2], std::ios::binary);
    out << source;
    out.close();
    if (!out) {
        std::cerr << argv[2] << ": cannot write\n";
        return 1;
    }
    return 0;
}

}  // namespace segvane::codegen
