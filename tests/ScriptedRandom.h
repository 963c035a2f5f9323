#pragma once
// A scripted random source for the tests: the draws a test expects, in order.
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "random/Random.h"

namespace tessera {

// While alive, the source's raw 31-bit values come from the script, in order, and seeding
// leaves the script alone. A draw past the end of the script throws std::out_of_range.
class ScriptedRandom {
public:
    explicit ScriptedRandom(std::vector<uint32_t> values, RandomSource& source = ProgramRandom()) : source_(source)
    {
        source_.SetScript(std::move(values));
    }
    ~ScriptedRandom() { source_.ClearScript(); }
    ScriptedRandom(const ScriptedRandom&) = delete;
    ScriptedRandom& operator=(const ScriptedRandom&) = delete;
    // Values not drawn yet.
    size_t Remaining() const { return source_.ScriptRemaining(); }
    void Append(std::vector<uint32_t> values) { source_.AppendToScript(values); }

private:
    RandomSource& source_;
};

}  // namespace tessera
