/*
 * Lays out the canvases, routes the pointer through them and fills the list to be drawn. Layout
 * sorts the root canvases and walks each tree with Visit, leaving one flat node list from back to
 * front; hit tests read it from the end, BuildDrawList from the start. An update lays out anew
 * only when the pointer has something to route, and tells hover before press. Pressed and hovered
 * targets are looked up again on use, since handlers may disable or destroy them. Sprites and
 * fonts are cached for one backend and dropped when it changes.
 */
#include "engine/ui/ui_system.h"

#include <algorithm>
#include <cmath>

#include "engine/assets/asset_database.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/render/camera.h"
#include "engine/render/font.h"
#include "engine/render/image_io.h"
#include "engine/render/render_system.h"
#include "engine/ui/canvas.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/ui_graphic.h"
#include "engine/ui/ui_image.h"
#include "engine/ui/ui_stack.h"
#include "engine/ui/ui_text.h"

namespace engine {

// The z returned is the clip-space w, which under a perspective projection is the depth in front
// of the camera and negative behind it. A w near zero can't be divided by and gives all zeros. The
// centre of view on a 1920 x 1080 screen comes out at (960, 540).
vec3 WorldToScreenPoint(const glm::mat4& viewProjection, vec3 worldPoint, vec2 screenSize) {
    const vec4 clip = viewProjection * vec4(worldPoint, 1.0f);
    if (std::abs(clip.w) < 1e-12f) return {0, 0, 0};
    const vec2 ndc = vec2(clip.x, clip.y) / clip.w;
    return {(ndc.x * 0.5f + 0.5f) * screenSize.x, (ndc.y * 0.5f + 0.5f) * screenSize.y, clip.w};
}

namespace {

float Cross(vec2 a, vec2 b, vec2 p) { return (b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x); }

// The point is inside when the three cross products don't disagree in sign, so either winding
// works and edges count as inside. With all corners in one spot every product is zero and any
// point would pass, which is why InQuad tests for that first.
bool InTriangle(vec2 p, vec2 a, vec2 b, vec2 c) {
    const float d1 = Cross(a, b, p), d2 = Cross(b, c, p), d3 = Cross(c, a, p);
    const bool negative = d1 < 0 || d2 < 0 || d3 < 0;
    const bool positive = d1 > 0 || d2 > 0 || d3 > 0;
    return !(negative && positive);
}

bool InQuad(vec2 p, const std::array<vec2, 4>& q) {
    if (q[0] == q[2] && q[1] == q[3]) return false;  // no area
    return InTriangle(p, q[0], q[1], q[2]) || InTriangle(p, q[0], q[2], q[3]);
}

// Position of an object in the world's tree: scene, root, then child indices.
void TreePath(const World& world, const SceneObject& object, std::vector<int>& path) {
    path.clear();
    const SceneObject* o = &object;
    for (; o->Parent(); o = o->Parent()) {
        const auto& siblings = o->Parent()->Children();
        for (size_t i = 0; i < siblings.size(); ++i)
            if (siblings[i].get() == o) path.push_back(static_cast<int>(i));
    }
    const auto& scenes = world.Scenes();
    for (size_t s = 0; s < scenes.size(); ++s) {
        const auto& roots = scenes[s]->Roots();
        for (size_t r = 0; r < roots.size(); ++r)
            if (roots[r].get() == o) {
                path.push_back(static_cast<int>(r));
                path.push_back(static_cast<int>(s));
            }
    }
    // The walk collects indices from the object upwards. Child 2 of root 1 in scene 0 gives 2, 1,
    // 0, reversed to 0, 1, 2, so comparing two paths compares scenes first and a parent sorts
    // before its children.
    std::reverse(path.begin(), path.end());
}

PointerHandler* AsHandler(Component* c) { return c ? dynamic_cast<PointerHandler*>(c) : nullptr; }

}  // namespace

UISystem::UISystem(World& world) : world(world) {
    instance = this;
    world.AddSystem(this);
    // Canvases already enabled before this system existed are picked up here.
    std::vector<Canvas*> found;
    world.FindAllOfType<Canvas>(found);
    for (Canvas* c : found)
        if (c->IsEnabled()) AddCanvas(c);
    if (RenderSystem* render = RenderSystem::Instance()) AttachRenderer(*render);
}

UISystem::~UISystem() {
    if (instance == this) instance = nullptr;
    world.RemoveSystem(this);
    // The pass set by AttachRenderer captures this object, so it is cleared before the object
    // goes, but only while that same render system is still the current one.
    if (renderer && RenderSystem::Instance() == renderer) renderer->SetUiPass({});
    ReleaseRenderResources();
}

void UISystem::SetScreenSize(vec2 pixels) {
    // Written as a negated comparison so that NaN is refused as well. The size set before stays in
    // force.
    if (!(pixels.x >= 1 && pixels.y >= 1) || !std::isfinite(pixels.x) || !std::isfinite(pixels.y)) {
        Log::Warning("Ignoring a screen size of " + std::to_string(pixels.x) + " x " +
                     std::to_string(pixels.y) + " pixels.");
        return;
    }
    screenSize = pixels;
}

vec2 UISystem::ScreenSize() const {
    if (screenSize.x > 0) return screenSize;
    const glm::ivec2 s = Camera::ScreenSize();
    return {static_cast<float>(s.x), static_cast<float>(s.y)};
}

void UISystem::SetSafeArea(const RectF& pixels) {
    if (!std::isfinite(pixels.x) || !std::isfinite(pixels.y) || !std::isfinite(pixels.width) ||
        !std::isfinite(pixels.height) || pixels.width <= 0 || pixels.height <= 0) {
        Log::Warning("Ignoring an empty or broken safe area; the whole screen is used.");
        // Unlike a bad screen size, a bad area also discards the one set earlier.
        safeAreaSet = false;
        return;
    }
    safeArea = pixels;
    safeAreaSet = true;
}

RectF UISystem::SafeArea() const {
    const vec2 screenSize = ScreenSize();
    if (!safeAreaSet) return {0, 0, screenSize.x, screenSize.y};
    // Clamped on reading rather than on setting, because the screen size may change in between. An
    // area wholly off screen comes out with no width or height.
    const vec2 lo = glm::clamp(safeArea.Min(), vec2(0), screenSize);
    const vec2 hi = glm::clamp(safeArea.Max(), vec2(0), screenSize);
    return {lo.x, lo.y, hi.x - lo.x, hi.y - lo.y};
}

void UISystem::SetWorldViewProjection(const glm::mat4& viewProjection) {
    worldViewProjection = viewProjection;
    hasWorldViewProjection = true;
}

glm::mat4 UISystem::WorldViewProjection() const {
    if (hasWorldViewProjection) return worldViewProjection;
    if (const Camera* main = Camera::Main()) return main->ProjectionMatrix() * main->ViewMatrix();
    return glm::mat4(1);
}

vec3 UISystem::WorldToScreenPoint(vec3 worldPoint) const {
    return engine::WorldToScreenPoint(WorldViewProjection(), worldPoint, ScreenSize());
}

void UISystem::AddCanvas(Canvas* canvas) {
    // Entries whose canvas is gone are swept out here, and the check below keeps a canvas from
    // being listed, and so drawn, twice.
    std::erase_if(canvases, [](const Ref<Canvas>& r) { return !r; });
    for (const auto& r : canvases)
        if (r.Get() == canvas) return;
    canvases.emplace_back(canvas);
}

void UISystem::RemoveCanvas(Canvas* canvas) {
    std::erase_if(canvases, [canvas](const Ref<Canvas>& r) { return !r || r.Get() == canvas; });
}

// Adds the object's graphic, then its children, so a child is drawn over its parent. Alpha and the
// two flags are passed by value: a group's changes reach its own subtree and not its siblings.
void UISystem::Visit(SceneObject& object, const Canvas& canvas, const RectPlacement& parent,
                     float alpha, bool blocks, bool interactable) {
    if (!object.ActiveInHierarchy() || object.IsDestroyed()) return;
    RectPlacement p = parent;
    // The stack must run before Place, which reads the size it may change, and before the children
    // are visited, whose positions it sets.
    if (auto* stack = object.GetComponent<UIStack>(); stack && stack->IsEnabled()) stack->Arrange();
    // The canvas's own object keeps the root placement handed in by Layout.
    if (&object != &canvas.sceneObject)
        if (const auto* rt = object.GetComponent<RectTransform>()) p = RectTransform::Place(parent, *rt);
    if (const auto* g = object.GetComponent<CanvasGroup>(); g && g->IsEnabled()) {
        // A group at 0.5 under a parent at 0.5 gives 0.25; ignoring parents it gives 0.5, and may
        // turn raycasts back on that a parent had turned off.
        if (g->ignoreParentGroups) {
            alpha = g->Alpha();
            blocks = g->blocksRaycasts;
            interactable = g->interactable;
        } else {
            alpha *= g->Alpha();
            blocks = blocks && g->blocksRaycasts;
            interactable = interactable && g->interactable;
        }
    }
    if (UIGraphic* graphic = object.GetComponent<UIGraphic>(); graphic && graphic->IsEnabled()) {
        UIDrawNode node;
        node.graphic = graphic;
        node.canvas = &canvas;
        node.alpha = alpha;
        node.blocksRaycasts = blocks;
        node.interactable = interactable;
        node.pixelsPerUnit = p.scale.y;
        const vec2 min = p.LocalMin(), max = min + p.size;
        const vec2 local[4] = {{min.x, min.y}, {min.x, max.y}, {max.x, max.y}, {max.x, min.y}};
        bool visible = true;
        // CanvasToScreen stands before the && so that all four corners are filled in even after
        // one has failed. A single failed corner drops the graphic, though its children are still
        // visited.
        for (size_t i = 0; i < 4; ++i) visible = canvas.CanvasToScreen(p.ToCanvas(local[i]), node.corners[i]) && visible;
        if (canvas.IsWorldSpace() && p.size.y > 0)
            node.pixelsPerUnit = glm::length(node.corners[1] - node.corners[0]) / p.size.y;
        if (visible) nodes.push_back(node);
    }
    for (size_t i = 0; i < object.Children().size(); ++i)
        Visit(*object.Children()[i], canvas, p, alpha, blocks, interactable);
}

const std::vector<UIDrawNode>& UISystem::Layout() {
    nodes.clear();
    sorted.clear();
    for (const auto& r : canvases)
        if (Canvas* c = r.Get(); c && c->IsActiveAndEnabled() && c->IsRoot() && !c->IsDestroyed())
            sorted.push_back(c);
    if (sorted.size() > 1) {
        // World canvases under screen canvases; then sorting order; then tree order.
        static thread_local std::vector<std::vector<int>> paths;
        // Grown but not shrunk, to reuse the inner vectors; entries past the current canvas count
        // are stale and not read.
        if (paths.size() < sorted.size()) paths.resize(sorted.size());
        for (size_t i = 0; i < sorted.size(); ++i) TreePath(world, sorted[i]->sceneObject, paths[i]);
        std::vector<size_t>& order = sortScratch;
        order.resize(sorted.size());
        for (size_t i = 0; i < order.size(); ++i) order[i] = i;
        // Indices are sorted instead of canvases because paths runs parallel to the unsorted list.
        std::sort(order.begin(), order.end(), [&](size_t a, size_t b) {
            const Canvas& ca = *sorted[a];
            const Canvas& cb = *sorted[b];
            if (ca.IsWorldSpace() != cb.IsWorldSpace()) return ca.IsWorldSpace();
            if (ca.sortingOrder != cb.sortingOrder) return ca.sortingOrder < cb.sortingOrder;
            return paths[a] < paths[b];
        });
        // Reordering needs a copy, as sorted is overwritten while it is being read.
        canvasScratch.assign(sorted.begin(), sorted.end());
        for (size_t i = 0; i < order.size(); ++i) sorted[i] = canvasScratch[order[i]];
    }
    for (Canvas* c : sorted) Visit(c->sceneObject, *c, c->RootPlacement(), 1.0f, true, true);
    return nodes;
}

// Searches the nodes of the last Layout from the topmost down. Things may have changed since then,
// so each graphic is checked again for being alive and active. One that doesn't catch the pointer
// lets it through to what lies beneath.
UIGraphic* UISystem::TopGraphicAt(vec2 screenPoint) const {
    for (size_t i = nodes.size(); i-- > 0;) {
        const UIDrawNode& n = nodes[i];
        if (!n.blocksRaycasts) continue;
        UIGraphic* g = n.graphic.Get();
        if (!g || !g->raycastTarget || !g->IsActiveAndEnabled()) continue;
        if (InQuad(screenPoint, n.corners)) return g;
    }
    return nullptr;
}

UIGraphic* UISystem::RaycastGraphic(vec2 screenPoint) {
    // Rebuilds the node list, so references into an earlier result no longer hold.
    Layout();
    return TopGraphicAt(screenPoint);
}

bool UISystem::IsPointerOverUI(vec2 screenPoint) { return RaycastGraphic(screenPoint) != nullptr; }

bool UISystem::IsPointerOverUI() {
    const PointerSource* in = PointerSource::Instance();
    return in && IsPointerOverUI(in->Pointer().position);
}

// Climbs from the graphic through its parents to the nearest enabled handler, so a press on a
// button's label reaches the button.
Component* UISystem::FindHandler(UIGraphic* graphic) const {
    for (SceneObject* o = graphic ? &graphic->sceneObject : nullptr; o; o = o->Parent())
        for (const auto& c : o->Components())
            if (c->IsEnabled() && !c->IsDestroyed() && AsHandler(c.get())) return c.get();
    return nullptr;
}

void UISystem::DispatchPointer() {
    const PointerSource* in = PointerSource::Instance();
    if (!in) return;
    const PointerState pointer = in->Pointer();
    const vec2 position = pointer.position;
    // Resolved anew before each call, because the previous callback may have disabled or destroyed
    // the component.
    auto target = [&]() -> PointerHandler* {
        Component* c = pressTarget.Get();
        return c && c->IsActiveAndEnabled() ? AsHandler(c) : nullptr;
    };
    if (pointer.down) {
        pressing = true;
        press = {position, position, vec2(0)};
        pressTarget = FindHandler(TopGraphicAt(position));
        if (PointerHandler* h = target()) h->OnPointerDown(press);
    } else if (pressing && pointer.held && position != press.position) {
        press.delta = position - press.position;
        press.position = position;
        if (PointerHandler* h = target()) h->OnDrag(press);
    }
    // Not part of the chain above, so a press and release within one update deliver both events.
    // Testing held as well ends a press whose release went unseen.
    if (pressing && (pointer.up || !pointer.held)) {
        pressing = false;
        press.delta = position - press.position;
        press.position = position;
        if (PointerHandler* h = target()) {
            h->OnPointerUp(press);
            // Clicks land only where the press began.
            if (PointerHandler* again = target(); again == h && FindHandler(TopGraphicAt(position)) == pressTarget.Get())
                h->OnPointerClick(press);
        }
        pressTarget.Reset();
    }
}

// Needs a pointer source, which UpdateUI checks before calling, and nodes from a fresh Layout.
// Hover is kept per object, so all enabled handlers on it are told, and moving between two
// graphics under one handler changes nothing.
void UISystem::DispatchHover() {
    const PointerSource* in = PointerSource::Instance();
    const vec2 position = in->Pointer().position;
    hoverPosition = position;
    Component* handler = FindHandler(TopGraphicAt(position));
    SceneObject* over = handler ? &handler->sceneObject : nullptr;
    if (over == hoverTarget.Get()) return;
    const PointerEventData data{position, position, vec2(0)};
    auto tell = [&](SceneObject* object, bool enter) {
        if (!object) return;
        for (const auto& c : object->Components()) {
            if (!c->IsEnabled() || c->IsDestroyed()) continue;
            if (PointerHandler* h = AsHandler(c.get())) enter ? h->OnPointerEnter(data) : h->OnPointerExit(data);
        }
    };
    tell(hoverTarget.Get(), false);
    // Changed between the two calls: exit handlers run while the old target is recorded, enter
    // handlers once the new one is.
    hoverTarget = over;
    tell(over, true);
}

void UISystem::UpdateUI(float) {
    // Layout is only needed here to route the pointer; hit tests and drawing lay out on demand.
    const PointerSource* in = PointerSource::Instance();
    if (!in) return;
    const PointerState pointer = in->Pointer();
    // Hover follows the pointer's moves, and lets go of what was switched off under it.
    const SceneObject* hovered = hoverTarget.Get();
    const bool hoverChanged = pointer.position != hoverPosition || (hovered && !hovered->ActiveInHierarchy());
    // A press held still changes nothing to route (a drag's handler is the one pressed).
    const bool pressChanged = pressing && (!pointer.held || pointer.position != press.position);
    if (pointer.down || pointer.up || pressChanged || hoverChanged) {
        // Both dispatchers hit-test against the node list, so it has to be current first.
        Layout();
        DispatchHover();
        if (pointer.down || pointer.up || pressing) {
            DispatchPointer();
            if (pointer.down || pointer.up) Layout();  // handlers may have moved things
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Drawing

void UISystem::AttachRenderer(RenderSystem& render) {
    renderer = &render;
    render.SetUiPass([this, &render](UiDrawList& list, glm::ivec2 viewport) {
        BuildDrawList(list, viewport, &render.Backend());
    });
}

void UISystem::ReleaseRenderResources() {
    // The textures belong to a backend that may already be gone with its render system.
    const bool ownerAlive = resourceOwner && RenderSystem::Instance() &&
                            &RenderSystem::Instance()->Backend() == resourceOwner;
    if (ownerAlive) {
        // Textures are destroyed only if their backend is still in use; otherwise the handles are
        // just forgotten.
        for (const auto& [path, sprite] : sprites)
            if (sprite.texture) resourceOwner->DestroyTexture(TextureHandle{sprite.texture});
        for (const auto& [path, font] : fonts)
            if (font && font->Texture()) resourceOwner->DestroyTexture(font->Texture());
    }
    sprites.clear();
    fonts.clear();
    resourceOwner = nullptr;
}

// Returns the cached texture, loading it on first use. A failed load is cached too, with no
// texture and size zero, so the error is logged once rather than at each draw.
TextureHandle UISystem::SpriteTexture(const std::string& path, RenderBackend* backend, glm::ivec2* size) {
    if (size) *size = glm::ivec2(0);
    if (path.empty() || !backend) return {};
    auto it = sprites.find(path);
    if (it == sprites.end()) {
        Sprite sprite;
        if (auto image = LoadImageRgba(AssetDatabase::Instance().Resolve(path))) {
            sprite.texture = backend->CreateTexture(image->width, image->height, image->rgba.data(), true).id;
            if (sprite.texture) sprite.size = {image->width, image->height};
        }
        if (!sprite.texture) Log::Error("UI sprite " + path + " could not be loaded; it draws as plain colour.");
        it = sprites.emplace(path, sprite).first;
    }
    if (size) *size = it->second.size;
    return TextureHandle{it->second.texture};
}

const Font* UISystem::FontFor(const std::string& path, RenderBackend* backend) {
    // Binding to a const reference keeps the temporary string alive to the end of the function.
    const std::string& name = path.empty() ? std::string("fonts/DejaVuSans.ttf") : path;
    if (auto it = fonts.find(name); it != fonts.end()) return it->second.get();
    std::unique_ptr<Font> font = Font::Load(AssetDatabase::Instance().Resolve(name));
    // A font that gets no texture is dropped and cached as null, so later calls return null
    // without loading it again.
    if (font && backend && !font->CreateTexture(*backend)) font.reset();
    if (!font) Log::Error("UI font " + name + " could not be loaded; its labels are not drawn.");
    return fonts.emplace(name, std::move(font)).first->second.get();
}

void UISystem::AppendImage(UiDrawList& list, const UIDrawNode& node, const UIImage& image, vec4 color,
                           RenderBackend* backend) {
    glm::ivec2 spriteSize{0};
    const TextureHandle texture = SpriteTexture(image.sprite, backend, &spriteSize);
    const auto& c = node.corners;  // bottom-left, top-left, top-right, bottom-right
    // Without a texture there is no sprite size to slice by, so the image falls through to
    // FillTriangles and draws as a plain quad.
    const bool sliced = image.imageType == UIImageType::Sliced && texture;
    if (sliced) {
        // Lengths of the bottom and left edges, which hold for a rotated rectangle too.
        const vec2 rectPixels{glm::length(c[3] - c[0]), glm::length(c[1] - c[0])};
        image.SlicedTriangles(rectPixels, vec2(spriteSize), image.sliceScale * node.pixelsPerUnit, fillScratch,
                              uvScratch);
    } else {
        image.FillTriangles(fillScratch);
    }
    if (fillScratch.empty()) return;
    UiVertex* out = list.Append(texture, static_cast<uint32_t>(fillScratch.size()));
    for (size_t i = 0; i < fillScratch.size(); ++i) {
        const vec2 p = fillScratch[i];
        // Blends between the corners, so rotated and slanted rectangles work. On an upright 200 x
        // 100 rectangle at the origin, (0.5, 0.25) lands on (100, 25).
        const vec2 bottom = glm::mix(c[0], c[3], p.x);
        const vec2 top = glm::mix(c[1], c[2], p.x);
        // Unsliced images use the unit-square point as texture coordinate too, so a part fill
        // uncovers the sprite instead of squeezing it.
        out[i] = {glm::mix(bottom, top, p.y), sliced ? uvScratch[i] : p, color};
    }
}

void UISystem::AppendText(UiDrawList& list, const UIDrawNode& node, const UIText& text, vec4 color,
                          RenderBackend* backend) {
    if (text.text.empty()) return;
    const Font* font = FontFor(text.font, backend);
    if (!font) return;
    // Text is laid out in the upright box around the four corners, so it doesn't turn with a
    // rotated rectangle.
    vec2 lo = node.corners[0], hi = node.corners[0];
    for (const vec2& v : node.corners) {
        lo = glm::min(lo, v);
        hi = glm::max(hi, v);
    }
    TextStyle style;
    style.size = std::max(0.0f, text.fontSize) * node.pixelsPerUnit;
    if (!(style.size > 0.0f) || !std::isfinite(style.size)) return;
    style.color = color;
    // The nine alignments form rows of three: 5 gives 5 % 3 = 2 across and 5 / 3 = 1 down. Values
    // out of range are clamped first.
    const int align = std::clamp(static_cast<int>(text.alignment), 0, 8);
    style.align = static_cast<TextAlign>(align % 3);
    style.verticalAlign = static_cast<TextVerticalAlign>(align / 3);
    style.richText = text.richText;
    style.wrap = text.wrap;
    style.lineSpacing = std::isfinite(text.lineSpacing) ? text.lineSpacing : 1.0f;
    font->AppendText(list, text.text, {lo.x, lo.y, hi.x - lo.x, hi.y - lo.y}, style);
}

void UISystem::BuildDrawList(UiDrawList& list, glm::ivec2 viewport, RenderBackend* backend) {
    // Cached textures can't be used with another backend, so the caches are emptied before
    // anything is looked up for the new one.
    if (backend != resourceOwner) {
        ReleaseRenderResources();
        resourceOwner = backend;
    }
    // The list may already hold vertices from elsewhere; just those added from here on are scaled
    // below.
    const size_t first = list.vertices.size();
    Layout();
    for (const UIDrawNode& node : nodes) {
        const UIGraphic* g = node.graphic.Get();
        if (!g) continue;
        vec4 color = g->color.ToVec4() * g->tint;
        color.w *= node.alpha;
        // Skips what is fully transparent, and a NaN alpha as well. Such a graphic still catches
        // the pointer, since hit tests don't look at alpha.
        if (!(color.w > 0.0f)) continue;
        if (const auto* image = dynamic_cast<const UIImage*>(g)) AppendImage(list, node, *image, color, backend);
        else if (const auto* text = dynamic_cast<const UIText*>(g)) AppendText(list, node, *text, color, backend);
    }
    const vec2 screen = ScreenSize();
    // Layout works in screen pixels while the target may differ in size: with a 1920 x 1080 screen
    // and a 960 x 540 viewport, x = 100 becomes 50.
    const vec2 scale = vec2(viewport) / screen;
    if (viewport.x > 0 && viewport.y > 0 && scale != vec2(1))
        for (size_t i = first; i < list.vertices.size(); ++i) list.vertices[i].position *= scale;
}

}  // namespace engine
