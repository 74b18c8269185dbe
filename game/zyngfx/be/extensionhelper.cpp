// zyngfx/be/extensionhelper.cpp
#include "zyngfx/be/extensionhelper.h"

#include "zyngfx/be/vulkanreport.h"
#include "zynlib/core/debuglog.h"

namespace ZynGfx {

int ExtensionHelper::GetFromInstance() {
    uint32_t count = 0;
    VkResult result = vkEnumerateInstanceExtensionProperties(nullptr, &count, nullptr);
    if (result != VK_SUCCESS) {
        Debug::Error("ExtensionHelper::GetFromInstance() - Failed to retrieve the extension properties count. Error: %d",
                     int(result));
        return 233;
    }
    AvailableProps.resize(count);
    result = vkEnumerateInstanceExtensionProperties(nullptr, &count, AvailableProps.data());
    if (result != VK_SUCCESS && result != VK_INCOMPLETE) {
        Debug::Error("ExtensionHelper::GetFromInstance() - Failed to enumerate the extension properties. Error: %d",
                     int(result));
        AvailableProps.clear();
        return 234;
    }
    AvailableProps.resize(count);
    Loaded = true;
    return 0;
}

void ExtensionHelper::GetFromDevice(VkPhysicalDevice physdev) {
    uint32_t count = 0;
    ZYN_VK_CHECK(vkEnumerateDeviceExtensionProperties(physdev, NULL, &count, NULL));
    AvailableProps.resize(count);
    ZYN_VK_CHECK(vkEnumerateDeviceExtensionProperties(physdev, NULL, &count, AvailableProps.data()));
    AvailableProps.resize(count);
    Loaded = true;
}

bool ExtensionHelper::Has(std::string_view name) const {
    for (const VkExtensionProperties& props : AvailableProps)
        if (name == props.extensionName)
            return true;
    return false;
}

bool ExtensionHelper::EnableIfPresent(std::string_view name) {
    if (!Has(name))
        return false;
    for (const std::string& enabled : Enabled)
        if (enabled == name)
            return true;   // a device re-creation asks again: each name goes to the driver once
    Enabled.emplace_back(name);
    return true;
}

std::vector<const char*> ExtensionHelper::EnabledNames() const {
    std::vector<const char*> names;
    names.reserve(Enabled.size());
    for (const std::string& name : Enabled)
        names.push_back(name.c_str());
    return names;
}

}  // namespace ZynGfx
