#pragma once
// A Profile kept in memory: for tests and for the command-line tool.
#include <map>
#include <string>
#include <utility>

#include "platform/Profile.h"

namespace sulcan {

class MemoryProfile : public Profile {
public:
    int GetInt(const std::string& section, const std::string& name, int fallback) override;
    void SetInt(const std::string& section, const std::string& name, int value) override;
    std::string GetString(const std::string& section, const std::string& name,
                          const std::string& fallback) override;
    void SetString(const std::string& section, const std::string& name,
                   const std::string& value) override;

    bool HasInt(const std::string& section, const std::string& name) const {
        return ints_.count({section, name}) != 0;
    }
    bool HasString(const std::string& section, const std::string& name) const {
        return strings_.count({section, name}) != 0;
    }
    // Number of values written so far (to check that a command wrote nothing).
    int writes() const { return writes_; }

private:
    using Key = std::pair<std::string, std::string>;
    std::map<Key, int> ints_;
    std::map<Key, std::string> strings_;
    int writes_ = 0;
};

// Reads through to another profile and keeps its own writes in memory: a run that must leave
// the user's settings as they were (a screenshot of a batch) still sees them.
class ScratchProfile : public MemoryProfile {
public:
    explicit ScratchProfile(Profile& base) : base_(base) {}
    int GetInt(const std::string& section, const std::string& name, int fallback) override {
        return HasInt(section, name) ? MemoryProfile::GetInt(section, name, fallback)
                                     : base_.GetInt(section, name, fallback);
    }
    std::string GetString(const std::string& section, const std::string& name,
                          const std::string& fallback) override {
        return HasString(section, name) ? MemoryProfile::GetString(section, name, fallback)
                                        : base_.GetString(section, name, fallback);
    }

private:
    Profile& base_;
};

}  // namespace sulcan
