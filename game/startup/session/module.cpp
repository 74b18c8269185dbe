// startup/session/module.cpp
#include "startup/session/module.h"

#include "zynlib/core/mutex.h"

namespace U {
namespace {

struct Registry {
    ZynLib::Mutex mutex;
    std::map<std::string, UModule*> modules;
};

Registry& GetRegistry() {
    static Registry registry;
    return registry;
}

}  // namespace

void ModuleRegistry::Register(UModule* module) {
    if (!module)
        return;
    Registry& registry = GetRegistry();
    ZynLib::MutexLock lock(registry.mutex);
    registry.modules[module->GetName()] = module;
}

void ModuleRegistry::Unregister(UModule* module) {
    if (!module)
        return;
    Registry& registry = GetRegistry();
    ZynLib::MutexLock lock(registry.mutex);
    const auto found = registry.modules.find(module->GetName());
    if (found != registry.modules.end() && found->second == module)
        registry.modules.erase(found);
}

UModule* ModuleRegistry::Find(const std::string& name) {
    Registry& registry = GetRegistry();
    ZynLib::MutexLock lock(registry.mutex);
    const auto found = registry.modules.find(name);
    return found == registry.modules.end() ? nullptr : found->second;
}

bool ModuleRegistry::IsEmpty() {
    Registry& registry = GetRegistry();
    ZynLib::MutexLock lock(registry.mutex);
    return registry.modules.empty();
}

}  // namespace U
