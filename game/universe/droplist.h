// universe/droplist.h
#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace U {

// One list of the drop library: what a destroyed or opened object may leave behind.
// Collectables roll their contents from it when they are built.
class DropList {
public:
    // Every repetition of a drop runs a pick, so a count from data is capped when it is
    // read: a huge count would stall the game when the collectable spawns.
    static constexpr uint32_t MaxDropCount = 1000;

    // Weighted modes of a selection; any other mode takes the first candidate.
    static constexpr int32_t ModeWeighted = 3;
    static constexpr int32_t ModeWeightedRetry = 4;

    struct Candidate {
        // Weights come from data as they are; a weight of 0 or below counts as 1.
        int32_t weight = 0;
        // The item in the selection's own item table.
        size_t item = 0;
    };

    struct Selection {
        int32_t mode = 0;
        int32_t range = 0;
        std::vector<Candidate> candidates;

        // The picked candidate's index, or none when the selection is empty.
        [[nodiscard]] std::optional<size_t> Pick() const;
    };

    struct Drop {
        float chance = 100.0f;
        uint32_t countMin = 0;
        uint32_t countMax = 0;
        bool definesCollectable = false;
        Selection wares;
        Selection ammo;
        Selection data;
    };

    std::string id;
    std::string reference;
    std::vector<Drop> drops;

    // Sets a drop's count range as read from data, capping both ends at MaxDropCount
    // with a warning naming this list.
    void SetCountRange(Drop& drop, uint32_t min, uint32_t max) const;

    // min + a roll below (max - min + 1) when min < max, else min without a roll.
    [[nodiscard]] static uint32_t RollRange(uint32_t min, uint32_t max);
};

}  // namespace U
