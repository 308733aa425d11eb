/*
 * Assembles the main scene's interface in code: it lays out the main menu and login views itself,
 * has the catalogue and account builders make the other panels, then connects everything by
 * filling in component fields. Views go under the canvas, while LoginPanel sits on a separate
 * "Panels" object that is also passed to the builders as host. MainMenu comes last in the chain,
 * holding pointers to the panels and to the menu's buttons. Both views built here are left
 * inactive.
 */
#include "scenes/MainScene.h"

#include "engine/core/GameObject.h"
#include "engine/ui/UiBuilder.h"
#include "scenes/AccountScreens.h"
#include "scenes/CatalogueScreens.h"
#include "scenes/SceneWidgets.h"
#include "ui/panels/MainMenu.h"

namespace Zentrel::Scenes {

using namespace Zentrel::Framework::UI;
using Engine::Color;
using Engine::GameObject;
using Engine::UiBuilder;
using Engine::Vector2;

namespace {

using W = SceneWidgets;

} // namespace

void MainScene::Build(Engine::Scene&) {
    auto* canvas = &UiBuilder::MakeCanvas("Canvas")->gameObject();
    // Kept apart from the canvas so that deactivating a view does not deactivate the component
    // that controls it.
    auto* panels = GameObject::Create("Panels");

    // Main menu: the scan as the one big action, the rest as a grid, sign-out last.
    auto* menuView = W::Screen(canvas, "MainMenuPanel");
    W::Title(menuView, "APP-TITLE", -110, 96, W::Primary);
    auto* tagline = UiBuilder::Box(menuView, "Tagline", {W::Column, 110}, W::Top, {0, -270});
    W::Translated(UiBuilder::Label(tagline, "Text", "MENU-TAGLINE", 40, W::Muted));
    auto* scan = W::KeyButton(menuView, "ScanButton", "SCAN", {W::Column, 240}, W::Top, {0, -420});
    // Two cells and the gap of 40 between them fill exactly one column width.
    const float cellW = (W::Column - 40) / 2, cellH = 190;
    // Places a button by its index: even indexes go left of centre, odd ones right, and each pair
    // starts a new row. The integer division index / 2 gives the row, and a row step is 190 + 40 =
    // 230, so indexes 0 and 1 sit at y = -720, 2 and 3 at -950, 4 and 5 at -1180. A seventh cell
    // would open a row at -1410.
    auto cell = [&](const std::string& name, const std::string& key, int index) {
        float x = (index % 2 == 0) ? -(cellW + 40) / 2 : (cellW + 40) / 2;
        float y = -720 - (index / 2) * (cellH + 40);
        return W::KeyButton(menuView, name, key, {cellW, cellH}, W::Top, {x, y}, Color::White(), W::Ink);
    };
    auto* products = cell("ProductsButton", "PRODUCTS", 0);
    auto* shops = cell("ShopsButton", "SHOPS", 1);
    auto* coupons = cell("CouponsButton", "COUPONS", 2);
    auto* game = cell("PlayGameButton", "MINIGAME", 3);
    auto* account = cell("AccountButton", "ACCOUNT", 4);
    auto* settings = cell("SettingsButton", "SETTINGS", 5);
    // Anchored to the bottom edge with a positive offset, so its distance from the grid varies
    // with the screen height.
    auto* exit = W::KeyButton(menuView, "ExitButton", "LOGOUT", {W::Column, 130}, W::Bottom, {0, 120},
                              W::Secondary, W::Danger);
    menuView->SetActive(false);

    // Login: the two fields and the sign-in button in the upper half, where a thumb reaches.
    auto* loginView = W::Screen(canvas, "LoginPanel");
    W::Title(loginView, "APP-TITLE", -200, 110, W::Primary);
    auto* subtitle = UiBuilder::Box(loginView, "Subtitle", {W::Column, 110}, W::Top, {0, -390});
    W::Translated(UiBuilder::Label(subtitle, "Text", "LOGIN-SUBTITLE", 42, W::Muted));
    auto* username = W::Input(loginView, "UsernameField", "USERNAME", {W::Column, 130}, W::Top, {0, -600});
    // A step of 170 below the field above, which with a height of 130 leaves a gap of 40.
    auto* password = W::Input(loginView, "PasswordField", "PASSWORD", {W::Column, 130}, W::Top, {0, -770},
                              Engine::TextInput::ContentType::Password);
    // Shortcut hands the button back, so the same pointer that answers to Enter is stored in the
    // login panel below.
    auto* loginButton =
        W::Shortcut(W::KeyButton(loginView, "LoginButton", "LOGIN", {W::Column, 140}, W::Top, {0, -960}),
                    Engine::Key::Enter);
    auto* forgot = W::KeyButton(loginView, "ForgotPasswordButton", "FORGOT-PASSWORD", {W::Column, 110},
                                W::Top, {0, -1140}, W::Background, W::Primary);
    auto* registerButton = W::KeyButton(loginView, "RegisterButton", "REGISTER", {W::Column, 130}, W::Bottom,
                                        {0, 160}, W::Secondary, W::Primary);
    // The fields are assigned after AddComponent returns, so the component's constructor cannot
    // use them.
    auto* login = panels->AddComponent<LoginPanel>();
    login->m_LoginPanel = loginView;
    login->m_LoginButton = loginButton;
    login->m_RegisterButton = registerButton;
    login->m_ForgotPasswordButton = forgot;
    login->m_UsernameField = username;
    login->m_PasswordField = password;
    loginView->SetActive(false);

    auto* menu = GameObject::Create("MainMenu")->AddComponent<MainMenu>();
    // This field takes the LoginPanel component, whereas the field of the same name inside
    // LoginPanel takes the view object.
    menu->m_LoginPanel = login;
    auto* productsPanel = CatalogueScreens::BuildProducts(canvas, panels);
    auto* shopsPanel = CatalogueScreens::BuildShops(canvas, panels);
    auto* couponsPanel = CatalogueScreens::BuildCoupons(canvas, panels);
    auto* storyPanel = CatalogueScreens::BuildStory(canvas, panels);
    auto* accountPanel = AccountScreens::BuildAccount(canvas, panels);
    auto* settingsPanel = CatalogueScreens::BuildSettings(canvas, panels);
    auto* registerPanel = AccountScreens::BuildRegister(canvas, panels);
    auto* credentialsPanel = AccountScreens::BuildCredentials(canvas, panels);

    // The panels can be connected only now, once their builders have returned them. A new menu
    // button or panel needs its own assignment in this block.
    menu->m_ProductsPanel = productsPanel;
    menu->m_ShopsPanel = shopsPanel;
    menu->m_CouponsPanel = couponsPanel;
    menu->m_StoryPanel = storyPanel;
    menu->m_AccountPanel = accountPanel;
    menu->m_SettingsPanel = settingsPanel;
    menu->m_RegisterPanel = registerPanel;
    menu->m_CredentialsPanel = credentialsPanel;
    // Unlike the panel fields above, this one receives the bare view object, since the menu's own
    // component is on a separate object.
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
