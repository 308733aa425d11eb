#include "scenes/MainScene.h"

#include "engine/core/GameObject.h"
#include "engine/ui/UiBuilder.h"
#include "localisation/UITranslate.h"
#include "ui/panels/MainMenu.h"

namespace Zentrel::Scenes {

using namespace Zentrel::Framework::UI;
using Engine::Color;
using Engine::GameObject;
using Engine::UiBuilder;
using Engine::Vector2;

namespace {

const Color kBackground = Color::FromRGB(244, 246, 251);
const Color kInk = Color::FromRGB(27, 36, 56);
const Color kMuted = Color::FromRGB(94, 104, 125);
const Color kPrimary = Color::FromRGB(33, 99, 222);
const Color kSecondary = Color::FromRGB(226, 233, 248);
const Color kDanger = Color::FromRGB(200, 60, 60);
const Vector2 kTop{0.5f, 1.0f};
const Vector2 kBottom{0.5f, 0.0f};
constexpr float kColumn = 880;

// Texts are keys; the widget shows the dictionary's text and follows language changes.
Engine::Text* Translated(Engine::Text* text) {
    text->gameObject().AddComponent<Vextan::Localisation::UITranslate>();
    return text;
}

Engine::Button* KeyButton(GameObject* parent, const std::string& name, const std::string& key, Vector2 size,
                          Vector2 anchor, Vector2 position, Color background = kPrimary, Color ink = Color::White()) {
    auto* button = UiBuilder::MakeButton(parent, name, key, size, anchor, position, background, ink);
    if (auto* label = button->gameObject().GetComponentInChildren<Engine::Text>(true)) Translated(label);
    return button;
}

GameObject* Title(GameObject* parent, const std::string& key, float y, float size = 72, Color color = kInk) {
    auto* box = UiBuilder::Box(parent, "Title", {kColumn, size * 1.6f}, kTop, {0, y});
    auto* text = UiBuilder::Label(box, "Text", key, size, color);
    text->fontStyle = Engine::FontStyle::Bold;
    Translated(text);
    return box;
}

GameObject* Screen(GameObject* canvas, const std::string& name) {
    auto* root = UiBuilder::Panel(canvas, name);
    UiBuilder::Fill(root, kBackground);
    return root;
}

// The panels still to be filled show their title and a way back.
template <typename P> P* TitledPanel(GameObject* canvas, GameObject* host, const std::string& name,
                                     const std::string& titleKey, Engine::Ref<GameObject> P::*rootView) {
    auto* root = Screen(canvas, name);
    Title(root, titleKey, -120);
    auto* panel = host->AddComponent<P>();
    panel->*rootView = root;
    panel->m_CancelButton = KeyButton(root, "BackButton", "BACK", {kColumn, 130}, kBottom, {0, 120}, kSecondary, kPrimary);
    root->SetActive(false);
    return panel;
}

} // namespace

void MainScene::Build(Engine::Scene&) {
    auto* canvas = &UiBuilder::MakeCanvas("Canvas")->gameObject();
    auto* panels = GameObject::Create("Panels");

    // Main menu: the scan as the one big action, the rest as a grid, sign-out last.
    auto* menuView = Screen(canvas, "MainMenuPanel");
    Title(menuView, "APP-TITLE", -110, 96, kPrimary);
    auto* tagline = UiBuilder::Box(menuView, "Tagline", {kColumn, 110}, kTop, {0, -270});
    Translated(UiBuilder::Label(tagline, "Text", "MENU-TAGLINE", 40, kMuted));
    auto* scan = KeyButton(menuView, "ScanButton", "SCAN", {kColumn, 240}, kTop, {0, -420});
    const float cellW = (kColumn - 40) / 2, cellH = 190;
    auto cell = [&](const std::string& name, const std::string& key, int index) {
        float x = (index % 2 == 0) ? -(cellW + 40) / 2 : (cellW + 40) / 2;
        float y = -720 - (index / 2) * (cellH + 40);
        return KeyButton(menuView, name, key, {cellW, cellH}, kTop, {x, y}, Color::White(), kInk);
    };
    auto* products = cell("ProductsButton", "PRODUCTS", 0);
    auto* shops = cell("ShopsButton", "SHOPS", 1);
    auto* coupons = cell("CouponsButton", "COUPONS", 2);
    auto* game = cell("PlayGameButton", "MINIGAME", 3);
    auto* account = cell("AccountButton", "ACCOUNT", 4);
    auto* settings = cell("SettingsButton", "SETTINGS", 5);
    auto* exit = KeyButton(menuView, "ExitButton", "LOGOUT", {kColumn, 130}, kBottom, {0, 120}, kSecondary, kDanger);
    menuView->SetActive(false);

    // Login: the two fields and the sign-in button in the upper half, where a thumb reaches.
    auto* loginView = Screen(canvas, "LoginPanel");
    Title(loginView, "APP-TITLE", -200, 110, kPrimary);
    auto* subtitle = UiBuilder::Box(loginView, "Subtitle", {kColumn, 110}, kTop, {0, -390});
    Translated(UiBuilder::Label(subtitle, "Text", "LOGIN-SUBTITLE", 42, kMuted));
    auto* username = UiBuilder::MakeInput(loginView, "UsernameField", "USERNAME", {kColumn, 130}, kTop, {0, -600});
    auto* password = UiBuilder::MakeInput(loginView, "PasswordField", "PASSWORD", {kColumn, 130}, kTop, {0, -770},
                                          Engine::TextInput::ContentType::Password);
    for (auto* field : {username, password})
        if (auto* placeholder = field->gameObject().FindChild("Placeholder"))
            if (auto* text = placeholder->GetComponent<Engine::Text>()) Translated(text);
    auto* loginButton = KeyButton(loginView, "LoginButton", "LOGIN", {kColumn, 140}, kTop, {0, -960});
    auto* forgot = KeyButton(loginView, "ForgotPasswordButton", "FORGOT-PASSWORD", {kColumn, 110}, kTop, {0, -1140},
                             kBackground, kPrimary);
    auto* registerButton = KeyButton(loginView, "RegisterButton", "REGISTER", {kColumn, 130}, kBottom, {0, 160},
                                     kSecondary, kPrimary);
    auto* login = panels->AddComponent<LoginPanel>();
    login->m_LoginPanel = loginView;
    login->m_LoginButton = loginButton;
    login->m_RegisterButton = registerButton;
    login->m_ForgotPasswordButton = forgot;
    login->m_UsernameField = username;
    login->m_PasswordField = password;
    loginView->SetActive(false);

    auto* menu = GameObject::Create("MainMenu")->AddComponent<MainMenu>();
    menu->m_LoginPanel = login;
    auto* productsPanel = TitledPanel(canvas, panels, "ProductsPanel", "PRODUCTS", &ProductsPanel::m_ProductsPanel);
    auto* shopsPanel = TitledPanel(canvas, panels, "ShopsPanel", "SHOPS", &ShopsPanel::m_ShopsPanel);
    auto* couponsPanel = TitledPanel(canvas, panels, "CouponsPanel", "COUPONS", &CouponsPanel::m_CouponsPanel);
    auto* storyPanel = TitledPanel(canvas, panels, "StoryPanel", "STORY", &StoryPanel::m_StoryPanel);
    auto* accountPanel = TitledPanel(canvas, panels, "AccountPanel", "ACCOUNT", &AccountPanel::m_AccountPanel);
    auto* settingsPanel = TitledPanel(canvas, panels, "SettingsPanel", "SETTINGS", &SettingsPanel::m_SettingsPanel);
    auto* registerPanel = TitledPanel(canvas, panels, "RegisterPanel", "REGISTER", &RegisterPanel::m_RegisterPanel);
    auto* credentialsPanel = TitledPanel(canvas, panels, "CredentialsPanel", "CREDENTIALS-TITLE", &CredentialsPanel::m_CredentialsPanel);

    menu->m_ProductsPanel = productsPanel;
    menu->m_ShopsPanel = shopsPanel;
    menu->m_CouponsPanel = couponsPanel;
    menu->m_StoryPanel = storyPanel;
    menu->m_AccountPanel = accountPanel;
    menu->m_SettingsPanel = settingsPanel;
    menu->m_RegisterPanel = registerPanel;
    menu->m_CredentialsPanel = credentialsPanel;
    menu->m_MainMenuPanel = menuView;
    menu->m_ScanButton = scan;
    menu->m_OpenProductsButton = products;
    menu->m_ShopsButton = shops;
    menu->m_OpenCouponsButton = coupons;
    menu->m_PlayGameButton = game;
    menu->m_AccountButton = account;
    menu->m_SettingsButton = settings;
    menu->m_ExitButton = exit;
}

} // namespace Zentrel::Scenes
