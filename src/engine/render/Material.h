#pragma once

#include "engine/core/Color.h"
#include "engine/render/Texture.h"

#include <memory>
#include <string>
#include <unordered_map>

namespace Engine {

// A shader by name and the values it draws with. Shaders: "Lit" (`_Color`, `_MainTex`, lit by
// the directional light, shadowed), "Unlit" (`_Color`, `_MainTex`), "Gradient" (`_TopColor`,
// `_BottomColor`, a full-view background) and "DepthOnly" (writes depth, no colour: what is
// behind it vanishes and the background shows through). A missing colour reads as white, a
// missing texture as plain white.
//
// The render queue orders drawing within a camera: below 2500 opaque, nearest
// first; from `FirstTransparent` (2500) blended without writing depth, farthest first.
class Material {
public:
    static constexpr int Background = 1000;
    static constexpr int Geometry = 2000;
    static constexpr int FirstTransparent = 2500;
    static constexpr int Transparent = 3000;
    static constexpr int Overlay = 4000;

    explicit Material(std::string shader = "Lit");

    static std::shared_ptr<Material> Lit(Color color = Color::White(), TexturePtr texture = {});
    static std::shared_ptr<Material> Unlit(Color color = Color::White(), TexturePtr texture = {});
    static std::shared_ptr<Material> Gradient(Color top, Color bottom);
    // Drawn before the opaque queue, so it hides whatever lies behind it.
    static std::shared_ptr<Material> DepthOnly();

    const std::string& shader() const { return m_Shader; }
    int renderQueue = Geometry;

    void SetColor(const std::string& name, Color value) { m_Colors[name] = value; }
    Color GetColor(const std::string& name) const;
    void SetTexture(const std::string& name, TexturePtr texture) { m_Textures[name] = std::move(texture); }
    const Texture* GetTexture(const std::string& name) const;
    void SetFloat(const std::string& name, float value) { m_Floats[name] = value; }
    float GetFloat(const std::string& name, float fallback = 0) const;
    bool HasProperty(const std::string& name) const;

    // Shorthands for `_Color` and `_MainTex`.
    Color color() const { return GetColor("_Color"); }
    void SetColor(Color value) { SetColor("_Color", value); }
    void SetMainTexture(TexturePtr texture) { SetTexture("_MainTex", std::move(texture)); }
    const Texture* mainTexture() const { return GetTexture("_MainTex"); }

private:
    std::string m_Shader;
    std::unordered_map<std::string, Color> m_Colors;
    std::unordered_map<std::string, TexturePtr> m_Textures;
    std::unordered_map<std::string, float> m_Floats;
};

using MaterialPtr = std::shared_ptr<Material>;

} // namespace Engine
