#pragma once
// Rendering in one include: meshes and procedural shapes, materials and textures, renderers, particles,
// cameras and the follow rig, quality levels, the world's render system and its backends.
//
//   auto& go = world.CreateGameObject("Desk");
//   go.AddComponent<MeshFilter>()->mesh = MeshBuilder::Box({1.2f, 0.75f, 0.6f});
//   auto* r = go.AddComponent<MeshRenderer>();
//   r->materials = {Material::Create("Wood", {0.55f, 0.38f, 0.2f, 1.f})};
//   r->isStatic = true; // merged with the other wooden statics on the first frame

#include "platform/render/Camera.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/Renderers.h"
