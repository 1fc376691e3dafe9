#pragma once
// The school's furniture and props as shapes: desks, chairs, lockers, shelves, sinks, trees, fences,
// windows... each built by name from the procedural builders into the box its collider fills, so that a
// level swaps a block for the real thing without moving a collider or the navigation mesh.
//
//   {"type": "MeshFilter", "mesh": {"shape": "Prop", "prop": "Desk", "size": [1.1, 0.76, 0.6], "front": "-Z"}}
//   {"type": "MeshRenderer", "static": true, "materials": ["School_Desk", "School_Steel"]}
//
// A prop is centred on the origin like a Box of the same size and has one sub-mesh per material slot, in
// the order PropSlots gives (the renderer's materials follow it). Its front (where one sits, opens or
// reads) faces -Z unless "front" turns it to "+Z", "-X" or "+X" inside the same box. Vertex colours carry
// ambient occlusion baked in: darker near the floor, under tops and in the gaps between parts; props
// whose parts differ in hue (books on a shelf) add their tints to it. Equal descriptions share one mesh,
// so repeated props batch together.

#include "platform/object/Math.h"
#include "platform/render/Mesh.h"

#include <memory>
#include <span>
#include <string>
#include <string_view>

namespace hp {

enum class PropFront { NegZ, PosZ, NegX, PosX };

namespace Props {
/// Every prop name, in a fixed order.
std::span<const std::string_view> Names();
bool Has(std::string_view prop);
/// What each material of the prop paints, in sub-mesh order ("wood", "metal", "books"...); empty for an
/// unknown prop.
std::span<const std::string_view> Slots(std::string_view prop);
/// The prop filling `size` (metres, each above 0), or null for an unknown name.
std::shared_ptr<Mesh> Build(std::string_view prop, const Vector3& size, PropFront front = PropFront::NegZ);
} // namespace Props

} // namespace hp
