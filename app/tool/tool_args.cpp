/*
 * Splits a command line into positional arguments and named options, checking each option against
 * an ArgSpec, then reads the stored values back as text, whole numbers, reals or comma-separated
 * reals. Parse must run before any accessor. Values go into a multimap keyed by name, so repeated
 * options keep every value. Int, Real and Reals return an empty string and leave `out` untouched
 * when the option is absent, so callers preset defaults.
 */
#include "app/tool/tool_args.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>

namespace sulcan::tool {

std::string Args::Parse(const std::vector<std::string>& argv, const ArgSpec& spec) {
    for (size_t i = 0; i < argv.size(); ++i) {
        const std::string& a = argv[i];
        // Anything shorter than three characters or not starting with "--" is positional, so "-",
        // "--" and "-h" all land in positional_.
        if (a.size() < 3 || a.compare(0, 2, "--") != 0) {
            positional_.push_back(a);
            continue;
        }
        std::string name = a.substr(2), value;
        bool inlineValue = false;
        // "--size=128" splits at the first '='; "--size=" gives an empty inline value, which still
        // counts as given.
        if (size_t eq = name.find('='); eq != std::string::npos) {
            value = name.substr(eq + 1);
            name = name.substr(0, eq);
            inlineValue = true;
        }
        if (spec.flags.count(name)) {
            // Returning early keeps whatever was parsed so far, so a "--help" before the bad
            // argument is still seen by Has, but one after it is not.
            if (inlineValue) return "option --" + name + " takes no value";
            values_.emplace(name, "");
        } else if (spec.valueOptions.count(name)) {
            if (!inlineValue) {
                if (i + 1 >= argv.size()) return "option --" + name + " needs a value";
                // The next argument is taken even if it starts with "--": "--voi --json" gives voi
                // the value "--json".
                value = argv[++i];
            }
            if (values_.count(name) && !spec.repeatable.count(name))
                return "option --" + name + " given twice";
            values_.emplace(name, value);
        } else {
            return "unknown option --" + name;
        }
    }
    return {};
}

std::optional<std::string> Args::Value(const std::string& name) const {
    auto it = values_.find(name);
    if (it == values_.end()) return std::nullopt;
    return it->second;
}

std::vector<std::string> Args::Values(const std::string& name) const {
    std::vector<std::string> out;
    // Equal keys keep their insertion order in a multimap, so the values come back in command-line
    // order.
    auto [first, last] = values_.equal_range(name);
    for (auto it = first; it != last; ++it) out.push_back(it->second);
    return out;
}

std::string Args::Int(const std::string& name, long lo, long hi, long& out) const {
    auto v = Value(name);
    if (!v) return {};
    char* end = nullptr;
    // strtol only sets errno on overflow (ERANGE, with LONG_MAX or LONG_MIN returned), so a stale
    // errno must be cleared first.
    errno = 0;
    long parsed = std::strtol(v->c_str(), &end, 10);
    // "12x" leaves end on 'x' and is refused; the empty check is needed because strtol on ""
    // leaves end on the terminator. With lo=1 and hi=2, "3" is refused.
    if (v->empty() || *end || errno || parsed < lo || parsed > hi)
        return "--" + name + " must be a whole number in " + std::to_string(lo) + ".." +
               std::to_string(hi);
    out = parsed;
    return {};
}

std::string Args::Real(const std::string& name, double lo, double hi, double& out) const {
    auto v = Value(name);
    if (!v) return {};
    char* end = nullptr;
    double parsed = std::strtod(v->c_str(), &end);
    // The negated comparison also refuses NaN, for which both comparisons are false; an
    // out-of-range HUGE_VAL fails the range unless hi is infinite.
    if (v->empty() || *end || !(parsed >= lo && parsed <= hi))
        return "--" + name + " must be a number in " + std::to_string(lo) + ".." +
               std::to_string(hi);
    out = parsed;
    return {};
}

std::string Args::Reals(const std::string& name, size_t count, std::vector<double>& out) const {
    auto v = Value(name);
    if (!v) return {};
    std::vector<double> parsed;
    const char* p = v->c_str();
    for (;;) {
        char* end = nullptr;
        const double x = std::strtod(p, &end);
        // A failed or non-finite read leaves p at that spot, so text such as "10,,200" or "inf"
        // leaves *p non-zero and is refused below.
        if (end == p || !std::isfinite(x)) break;
        parsed.push_back(x);
        if (*end != ',') {
            p = end;
            break;
        }
        p = end + 1;
    }
    // Tracing "10,200" with count 2: 10 stops at ',', p moves to "200", 200 stops at the
    // terminator, p ends on it, and two values match the count.
    if (*p || parsed.size() != count)
        return "--" + name + " must be " + std::to_string(count) + " numbers separated by commas";
    out = parsed;
    return {};
}

}  // namespace sulcan::tool
