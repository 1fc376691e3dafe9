/*
 * Gives each object a fresh id and a lifeline that its handles can outlive it with.
 */
#include "platform/object/Object.h"

namespace hp {
namespace {
std::uint64_t nextObjectId = 1;
}

Object::Object() : lifeline_(std::make_shared<detail::Lifeline>()), id_(nextObjectId++) {
    lifeline_->target = this;
}

Object::~Object() { lifeline_->target = nullptr; }

} // namespace hp
