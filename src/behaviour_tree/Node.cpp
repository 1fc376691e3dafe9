#include "behaviour_tree/Node.h"

#include <cstdlib>
#include <cxxabi.h>
#include <typeindex>
#include <typeinfo>
#include <unordered_map>

namespace hp {

std::string_view NodeStateName(NodeState state) {
    switch (state) {
    case NodeState::RUNNING:
        return "RUNNING";
    case NodeState::SUCCESS:
        return "SUCCESS";
    case NodeState::FAILURE:
        return "FAILURE";
    }
    return "UNKNOWN";
}

namespace {

std::string ShortClassName(const std::type_info& type) {
    int status = 0;
    char* demangled = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
    std::string full = (status == 0 && demangled) ? demangled : type.name();
    std::free(demangled);
    // "hp::RegularStudentGoHome" -> "RegularStudentGoHome"; templates keep their full spelling.
    if (full.find('<') == std::string::npos) {
        const auto cut = full.rfind("::");
        if (cut != std::string::npos) full.erase(0, cut + 2);
    }
    return full;
}

} // namespace

std::string_view Node::TypeName() const {
    // Demangled once per class; map nodes never move, so the views stay valid. One thread only.
    static std::unordered_map<std::type_index, std::string> names;
    const std::type_info& type = typeid(*this);
    auto it = names.find(type);
    if (it == names.end()) it = names.emplace(type, ShortClassName(type)).first;
    return it->second;
}

} // namespace hp
