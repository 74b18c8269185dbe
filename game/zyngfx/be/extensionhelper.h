// zyngfx/be/extensionhelper.h
#pragma once
#include <vulkan/vulkan.h>

#include <string>
#include <string_view>
#include <vector>

namespace ZynGfx {

// The extensions an instance or a GPU offers, and the ones chosen to be enabled.
class ExtensionHelper {
public:
    // 0, or 233 / 234 when the count / the list cannot be read (logged).
    [[nodiscard]] int GetFromInstance();
    // Fatal when the GPU's list cannot be read.
    void GetFromDevice(VkPhysicalDevice physdev);

    bool Has(std::string_view name) const;
    // Appends `name` to the enabled list when offered; answers whether it was.
    bool EnableIfPresent(std::string_view name);
    // The enabled names, for a create info; valid as long as this helper and its list.
    std::vector<const char*> EnabledNames() const;

    std::vector<VkExtensionProperties> AvailableProps;
    std::vector<std::string> Enabled;
    bool Loaded = false;
};

}  // namespace ZynGfx
