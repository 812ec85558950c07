// A small vs.1.1 interpreter for the tests: runs instruction lines of the
// compiler's output over a register file, so that series and selects can be
// checked numerically against the C library.
#pragma once

#include <cmath>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

// Executes one instruction line at a time against a map of named four-float registers. run splits
// the line at commas, fetches the sources through read, computes a full four-component result and
// stores it through write, which applies the destination mask. Registers keep their values from
// line to line, so a caller fills constants and inputs through reg first and reads results there
// afterwards. A register that was never set reads as four zeros.
struct Vs11Machine {
    std::map<std::string, std::vector<float>> registers;  // "c3", "r0", "v0", "oPos", "a0"

    // Creates a missing register on first use. The reference stays valid while others are added,
    // because map insertions do not move existing elements.
    std::vector<float>& reg(const std::string& name) {
        std::vector<float>& r = registers[name];
        if (r.empty()) r.assign(4, 0.0f);
        return r;
    }

    static int component(char c) { return c == 'x' ? 0 : c == 'y' ? 1 : c == 'z' ? 2 : 3; }

    // Splits "name.swz" (a relative "c[n+a0.x]" resolves through a0).
    std::string base_of(const std::string& operand, std::string& suffix) {
        std::string text = operand;
        size_t close = text.find(']');
        // The search starts at the closing bracket, otherwise the dot inside "a0.x" would be taken
        // for the swizzle: "c[4+a0.x].xyz" must give the suffix "xyz".
        size_t dot = text.find('.', close == std::string::npos ? 0 : close);
        suffix = dot == std::string::npos ? "" : text.substr(dot + 1);
        text = text.substr(0, dot);
        if (text.compare(0, 2, "c[") == 0) {
            // atoi stops at the plus sign, so the number has to come first in the brackets. With
            // a0.x at 2, "c[4+a0.x]" becomes "c6".
            int n = std::atoi(text.c_str() + 2) + static_cast<int>(std::floor(reg("a0")[0] + 0.5f));
            return 'c' + std::to_string(n);
        }
        return text;
    }

    std::vector<float> read(const std::string& operand) {
        std::string text = operand;
        float sign = 1.0f;
        if (text[0] == '-') {
            sign = -1.0f;
            text = text.substr(1);
        }
        std::string swizzle;
        std::vector<float> r = reg(base_of(text, swizzle));
        std::vector<float> out(4);
        for (int i = 0; i < 4; i++) {
            // A short swizzle repeats its last letter: ".x" reads xxxx and ".xy" reads xyyy.
            char c = swizzle.empty() ? "xyzw"[i] : swizzle[i < (int)swizzle.size() ? i : swizzle.size() - 1];
            out[i] = sign * r[component(c)];
        }
        return out;
    }

    void write(const std::string& operand, const std::vector<float>& value) {
        std::string mask;
        std::vector<float>& r = reg(base_of(operand, mask));
        if (mask.empty()) mask = "xyzw";
        // Values are picked by component, not by position in the mask, so ".w" stores value[3].
        for (char c : mask) r[component(c)] = value[component(c)];
    }

    // Runs one line; returns false for an instruction it does not know.
    bool run(const std::string& line) {
        size_t space = line.find(' ');
        std::string op = line.substr(0, space);
        std::vector<std::string> args;
        size_t pos = space + 1;
        // Operands are not trimmed, so the commas must have no spaces around them.
        while (pos <= line.size()) {
            size_t comma = line.find(',', pos);
            if (comma == std::string::npos) comma = line.size();
            args.push_back(line.substr(pos, comma - pos));
            pos = comma + 1;
        }
        // The sources are copies, so an instruction may overwrite a register it also reads. The
        // first source is read before the opcode is examined, so even an unknown instruction needs
        // one.
        std::vector<float> a = read(args[1]);
        // Absent operands fall back to a, which lets the shared lambda index three sources for
        // every opcode.
        std::vector<float> b = args.size() > 2 ? read(args[2]) : a;
        std::vector<float> c = args.size() > 3 ? read(args[3]) : a;
        std::vector<float> d(4, 0.0f);
        auto each = [&](auto f) {
            for (int i = 0; i < 4; i++) d[i] = f(a[i], b[i], c[i]);
        };
        auto all = [&](float v) { d.assign(4, v); };
        if (op == "mov") d = a;
        else if (op == "add") each([](float x, float y, float) { return x + y; });
        else if (op == "sub") each([](float x, float y, float) { return x - y; });
        else if (op == "mul") each([](float x, float y, float) { return x * y; });
        else if (op == "mad") each([](float x, float y, float z) { return x * y + z; });
        else if (op == "max") each([](float x, float y, float) { return x > y ? x : y; });
        else if (op == "min") each([](float x, float y, float) { return x < y ? x : y; });
        else if (op == "sge") each([](float x, float y, float) { return x >= y ? 1.0f : 0.0f; });
        else if (op == "slt") each([](float x, float y, float) { return x < y ? 1.0f : 0.0f; });
        else if (op == "dp3") all(a[0] * b[0] + a[1] * b[1] + a[2] * b[2]);
        else if (op == "dp4") all(a[0] * b[0] + a[1] * b[1] + a[2] * b[2] + a[3] * b[3]);
        else if (op == "rcp") all(1.0f / a[3]);
        else if (op == "rsq") all(1.0f / std::sqrt(std::fabs(a[3])));
        else if (op == "exp") all(std::exp2(a[3]));
        else if (op == "log") all(std::log2(std::fabs(a[3])));
        else if (op == "expp") d = {std::exp2(std::floor(a[3])), a[3] - std::floor(a[3]), std::exp2(a[3]), 1.0f};
        else if (op == "m4x4" || op == "m3x3") {
            // Register n + i holds column i of the matrix.
            std::string swizzle;
            int n = std::atoi(base_of(args[2], swizzle).c_str() + 1);
            int rows = op == "m4x4" ? 4 : 3;
            for (int i = 0; i < rows; i++) {
                std::vector<float> col = reg('c' + std::to_string(n + i));
                d[i] = a[0] * col[0] + a[1] * col[1] + a[2] * col[2] + (rows == 4 ? a[3] * col[3] : 0.0f);
            }
            // m3x3 sets x, y and z whatever the mask says and leaves w as it was, hence the return
            // before the general write.
            if (rows == 3) {
                std::string mask;
                std::vector<float>& r = reg(base_of(args[0], mask));
                for (int i = 0; i < 3; i++) r[i] = d[i];
                return true;
            }
        } else {
            return false;
        }
        write(args[0], d);
        return true;
    }
};
