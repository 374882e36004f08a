// A table of calls that tests replace: the table in force is saved and put
// back at the end of the scope, so that a test's replacements last exactly as
// long as it; overrides nest.
#pragma once

namespace util {

template <class Table, Table& (*Current)()>
class ScopedOverride {
public:
    ScopedOverride() : saved_(Current()) {}
    ScopedOverride(const ScopedOverride&) = delete;
    ScopedOverride& operator=(const ScopedOverride&) = delete;
    ~ScopedOverride() { Current() = saved_; }

private:
    Table saved_;
};

}  // namespace util
