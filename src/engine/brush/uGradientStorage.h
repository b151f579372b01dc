#pragma once
// The stored form of a colour gradient, written in one place for every owner of one: the brush
// loading's ramps (the colour-loading presets) and the marbling palette presets. Under the names
// "GradientEditor_Color" + "_NodeCount" (the node count), "_Color" + i ("$" and eight hex digits of
// the ARGB colour; a decimal integer reads too) and "_Stop" + i ("%.3f", 0 .. 1).
//
// A missing or out-of-range node count, a colour text that is neither "$" hex nor an integer, a
// missing key or a stop that is no finite number leaves the gradient as it is (with a console line
// for what the keys do not back up); a stop that is not a number reads 0, one outside 0 .. 1 is
// clamped.
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "uGradientRamp.h"

namespace lw {

// The key-value store that keeps the gradient (the colour panel's form storage).
class TGradientStorage {
public:
    virtual ~TGradientStorage() = default;
    virtual std::optional<std::string> ReadString(const std::string& Key) const = 0;
    virtual void WriteString(const std::string& Key, const std::string& Value) = 0;
    // Decimal text; Default when missing or not a number.
    virtual int ReadInteger(const std::string& Key, int Default) const;
    virtual void WriteInteger(const std::string& Key, int Value);
    // The store's own float encoding; this default reads decimal text.
    virtual float ReadFloat(const std::string& Key, float Default) const;
};

// The stored gradient's nodes; false (the lists untouched) when the store holds none usable.
bool ReadColorGradient(const TGradientStorage& Storage, std::vector<TColor32>& Colors,
                       std::vector<float>& Stops);
// Into a ramp (its SetGradient, so its OnChange runs); false and the ramp unchanged as above.
bool LoadColorGradient(TGradientRamp& Ramp, const TGradientStorage& Storage);
void SaveColorGradient(const TGradientRamp& Ramp, TGradientStorage& Storage);
// The name of the node count (a store without it holds no gradient).
std::string ColorGradientCountKey();

// A store over (key, text) pairs: what was written, in order, or a reader of another store.
class TGradientPairsStorage : public TGradientStorage {
public:
    std::function<std::optional<std::string>(const std::string&)> Read;
    std::vector<std::pair<std::string, std::string>> Written;
    std::optional<std::string> ReadString(const std::string& Key) const override;
    void WriteString(const std::string& Key, const std::string& Value) override;
};

} // namespace lw
