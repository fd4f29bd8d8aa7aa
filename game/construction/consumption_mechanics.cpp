/*
 * Holds the stateless arithmetic and text handling behind deliveries. RateAt and StepSize set the
 * pace, FormatAmounts writes the text that ParseAmounts reads back, and RowText and Progress turn
 * amounts into what is shown or reported.
 */
#include "game/construction/consumption_mechanics.h"

#include <charconv>

#include "game/common/ostrig_utilities.h"

namespace game {

float ConsumptionMechanics::RateAt(double elapsed, float rampLength, float minRate, float maxRate) {
    // The negated test sends a ramp of 0 straight to maxRate, so the division below never has a
    // zero divisor.
    if (!(elapsed < rampLength)) return maxRate;
    const float t = elapsed <= 0 ? 0.0f : static_cast<float>(elapsed / rampLength);
    return minRate + (maxRate - minRate) * t;
}

int ConsumptionMechanics::StepSize(float rate, float maxRate, int held, int maxCount, int missing) {
    // The rate is a wait, so a smaller one is faster and bulk steps begin once maxRate is reached.
    // With maxCount 5 and 3 missing, holding 8 takes 3, while holding 4 takes 1.
    if (rate <= maxRate && held >= maxCount && maxCount >= 1) return std::min(maxCount, missing);
    return 1;
}

ConsumptionMechanics::Parsed ConsumptionMechanics::ParseAmounts(std::string_view text,
                                                                size_t expectedCount,
                                                                std::vector<int>& out) {
    out.clear();
    if (text.empty()) return Parsed::Empty;
    bool wholeNumbers = true;
    size_t begin = 0;
    for (;;) {
        // After the last comma find returns npos, which min turns into the end of the text.
        const size_t end = std::min(text.find(',', begin), text.size());
        const std::string_view piece = text.substr(begin, end - begin);
        int value = 0;
        const auto [ptr, ec] = std::from_chars(piece.data(), piece.data() + piece.size(), value);
        // The pointer check rejects a piece such as "15x", where from_chars reads 15 and stops
        // early.
        if (piece.empty() || ec != std::errc() || ptr != piece.data() + piece.size()) wholeNumbers = false;
        out.push_back(value);
        if (end == text.size()) break;
        begin = end + 1;
    }
    if (!wholeNumbers) {
        out.clear();
        return Parsed::NotWholeNumbers;
    }
    if (out.size() != expectedCount) {
        out.clear();
        return Parsed::WrongCount;
    }
    return Parsed::Amounts;
}

std::string ConsumptionMechanics::FormatAmounts(const std::vector<ResourceElement>& amounts) {
    std::string text;
    for (size_t i = 0; i < amounts.size(); ++i) {
        if (i) text += ',';
        text += std::to_string(amounts[i].GetAmount());
    }
    return text;
}

std::string ConsumptionMechanics::RowText(int delivered, int required) {
    return std::to_string(delivered) + "/" + std::to_string(required);
}

float ConsumptionMechanics::Progress(const std::vector<ResourceElement>& delivered,
                                     const std::vector<ResourceElement>& required, bool fullyConsumed) {
    double deliveredSum = 0;
    double requiredSum = 0;
    for (const ResourceElement& e : delivered) deliveredSum += e.GetAmount();
    for (const ResourceElement& e : required) requiredSum += e.GetAmount();
    // Returns before the remap, which would otherwise get an empty range.
    if (!(requiredSum > 0)) return fullyConsumed ? 1.0f : 0.0f;
    const float progress = OstrigUtilities::Remap(static_cast<float>(deliveredSum), 0.0f,
                                                  static_cast<float>(requiredSum), 0.0f, 1.0f);
    return std::clamp(progress, 0.0f, 1.0f);
}

}  // namespace game
