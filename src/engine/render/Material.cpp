#include "engine/render/Material.h"

namespace Engine {

Material::Material(std::string shader) : m_Shader(std::move(shader)) {
    // Set here rather than in the factory, so a gradient built directly by name lands in the
    // background queue as well.
    if (m_Shader == "Gradient") renderQueue = Background;
}

namespace {

// Lit and Unlit differ only in their shader: a colour, perhaps a texture, and a see-through
// colour drawn with the transparent ones.
std::shared_ptr<Material> Tinted(const char* shader, Color color, TexturePtr texture) {
    auto m = std::make_shared<Material>(shader);
    m->SetColor(color);
    if (texture) m->SetMainTexture(std::move(texture));
    // The queue is chosen once, from the starting colour: alpha 0.5 gives 3000, alpha 1 keeps
    // 2000. A later SetColor leaves it alone, so a fade must set renderQueue itself.
    if (color.a < 1) m->renderQueue = Material::Transparent;
    return m;
}

} // namespace

std::shared_ptr<Material> Material::Lit(Color color, TexturePtr texture) {
    return Tinted("Lit", color, std::move(texture));
}

std::shared_ptr<Material> Material::Unlit(Color color, TexturePtr texture) {
    return Tinted("Unlit", color, std::move(texture));
}

std::shared_ptr<Material> Material::Gradient(Color top, Color bottom) {
    auto m = std::make_shared<Material>("Gradient");
    m->SetColor("_TopColor", top);
    m->SetColor("_BottomColor", bottom);
    return m;
}

std::shared_ptr<Material> Material::DepthOnly() {
    auto m = std::make_shared<Material>("DepthOnly");
    m->renderQueue = Geometry - 10;
    return m;
}

Color Material::GetColor(const std::string& name) const {
    auto it = m_Colors.find(name);
    return it == m_Colors.end() ? Color::White() : it->second;
}

const Texture* Material::GetTexture(const std::string& name) const {
    auto it = m_Textures.find(name);
    return it == m_Textures.end() ? nullptr : it->second.get();
}

float Material::GetFloat(const std::string& name, float fallback) const {
    auto it = m_Floats.find(name);
    return it == m_Floats.end() ? fallback : it->second;
}

bool Material::HasProperty(const std::string& name) const {
    return m_Colors.count(name) || m_Textures.count(name) || m_Floats.count(name);
}

} // namespace Engine
