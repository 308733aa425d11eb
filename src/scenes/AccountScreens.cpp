/*
 * Builds the widgets of the registration, credential recovery and account screens and hands them
 * to their panel components. Each build method makes a root under the canvas, adds the panel
 * component to the host, lays the widgets out from the top down and stores pointers to those the
 * panel works with. The component does not sit on the root, so switching the root off hides the
 * views without switching the component off with them. The small helpers fix the column width and
 * the usual heights, so a y position follows from the heights above it. The roots are returned
 * hidden, and showing them is left to the panels.
 */
#include "scenes/AccountScreens.h"

#include "engine/ui/UiBuilder.h"
#include "scenes/SceneWidgets.h"

namespace Zentrel::Scenes {

using namespace Zentrel::Framework::UI;
using Engine::Color;
using Engine::GameObject;
using Engine::TextInput;
using Engine::UiBuilder;
using Engine::Vector2;
using ContentType = Engine::TextInput::ContentType;

namespace {

using W = SceneWidgets;

// Neighbouring fields with nothing between them are placed 140 apart, as at -630, -770 and -910 in
// the registration form, which leaves a gap of 20. A change here means moving those positions too.
constexpr float FieldHeight = 120;
constexpr float MarkSize = 64;
// A checked field leaves room on its right for its mark.
constexpr float CheckedWidth = W::Column - MarkSize - 24;
// The colour behind the mark of an accepted entry; the mark of a rejected one uses W::Danger.
constexpr Color Valid = Color::FromRGB(46, 160, 90);

// x shifts the field from the middle of the column. It is 0 for a field of full width and negative
// for a checked one, which gives up room on its right.
TextInput* Field(GameObject* parent, const std::string& name, const std::string& key, float y,
                 ContentType type = ContentType::Standard, float width = W::Column, float x = 0) {
    return W::Input(parent, name, key, {width, FieldHeight}, W::Top, {x, y}, type);
}

// Places the mark against the right edge of the column: its middle lies at half of what the column
// has left after the mark's width. The corner radius of half the size makes it round. The box
// starts switched off, so no verdict shows before the panel has checked anything.
Engine::Image* Mark(GameObject* parent, const std::string& name, const std::string& key, float y,
                    Color color) {
    auto* box = UiBuilder::Box(parent, name, {MarkSize, MarkSize}, W::Top, {(W::Column - MarkSize) / 2, y});
    auto* image = UiBuilder::Fill(box, color, MarkSize / 2);
    auto* text = W::Translated(UiBuilder::Label(box, "Text", key, 40, Color::White()));
    text->fontStyle = Engine::FontStyle::Bold;
    box->SetActive(false);
    return image;
}

// Carries the three pointers from CheckedField to the build method, which copies them into the
// panel's members. It owns nothing.
struct Checked {
    TextInput* field;
    Engine::Image* valid;
    Engine::Image* invalid;
};

// A field with its two marks, named "<Name>Valid" and "<Name>Invalid".
Checked CheckedField(GameObject* parent, const std::string& name, const std::string& key, float y,
                     ContentType type) {
    Checked c;
    // The field is narrower by 64 + 24 = 88 and moves left by half of that, 44. Its left edge
    // therefore stays in line with the full-width fields, and the whole 88 is freed on the right.
    c.field = Field(parent, name, key, y, type, CheckedWidth, -(MarkSize + 24) / 2);
    // Centres the mark on the field's height: (120 - 64) / 2 = 28 below the field's top, so a
    // field at -420 has its marks at -448.
    const float markY = y - (FieldHeight - MarkSize) / 2;
    c.valid = Mark(parent, name + "Valid", "FIELD-VALID-MARK", markY, Valid);
    // Both marks occupy the same spot, so the panel must show at most one of them at a time.
    c.invalid = Mark(parent, name + "Invalid", "FIELD-INVALID-MARK", markY, W::Danger);
    return c;
}

// The height and size are lowered for a rule that sits between two fields. Under the field at
// -420, which ends at -540, a hint of 70 at -545 ends at -615 and stays clear of the next field at
// -630.
Engine::Text* Hint(GameObject* parent, const std::string& name, const std::string& key, float y,
                   float height = 100, float size = 36) {
    auto* box = UiBuilder::Box(parent, name, {W::Column, height}, W::Top, {0, y});
    return W::Translated(UiBuilder::Label(box, "Text", key, size, W::Muted));
}

// A label for figures from the backend: shown as received, never read as markup.
Engine::Text* Figure(GameObject* parent, const std::string& name, float y, float size, Color color) {
    // The box is one and a half times the font size, which leaves room for a single line: a size
    // of 64 gives a height of 96, and 44 gives 66.
    auto* box = UiBuilder::Box(parent, name, {W::Column, size * 1.5f}, W::Top, {0, y});
    auto* text = UiBuilder::Label(box, "Text", "", size, color);
    text->richText = false;
    return text;
}

// The form's main button, 130 high; Submit adds the Enter key to it.
Engine::Button* Action(GameObject* parent, const std::string& name, const std::string& key, float y) {
    return W::KeyButton(parent, name, key, {W::Column, 130}, W::Top, {0, y});
}

// The button that sends a form: Enter presses it.
Engine::Button* Submit(GameObject* parent, const std::string& name, const std::string& key, float y) {
    return W::Shortcut(Action(parent, name, key, y), Engine::Key::Enter);
}

// A less prominent button for the side road: lower than Action and drawn in the screen's
// background colour with coloured lettering.
Engine::Button* Quiet(GameObject* parent, const std::string& name, const std::string& key, float y) {
    return W::KeyButton(parent, name, key, {W::Column, 110}, W::Top, {0, y}, W::Background, W::Primary);
}

GameObject* Form(GameObject* root, const std::string& name) {
    return UiBuilder::Panel(root, name);
}

} // namespace

// Two forms share one root: the registration and the confirmation by code. Their children reuse
// names such as "UsernameField" and "CancelButton", so a search by name has to start at the form
// and not at the root.
RegisterPanel* AccountScreens::BuildRegister(GameObject* canvas, GameObject* host) {
    auto* root = W::Screen(canvas, "RegisterPanel");
    auto* panel = host->AddComponent<RegisterPanel>();
    panel->m_RegisterPanel = root;

    auto* form = Form(root, "RegistrationForm");
    W::Title(form, "REGISTER", -110);
    panel->m_UsernameField = Field(form, "UsernameField", "USERNAME", -280);
    // Collected in locals first, because each checked field yields three pointers that go to three
    // separate members of the panel further down.
    auto password = CheckedField(form, "PasswordField", "PASSWORD", -420, ContentType::Password);
    Hint(form, "PasswordRule", "PASSWORD-RULE-HINT", -545, 70, 32);
    auto confirm =
        CheckedField(form, "PasswordConfirmField", "CONFIRM-PASSWORD", -630, ContentType::Password);
    auto email = CheckedField(form, "EmailField", "EMAIL", -770, ContentType::EmailAddress);
    panel->m_NameField = Field(form, "NameField", "NAME", -910);
    panel->m_RegisterButton = Submit(form, "RegisterButton", "REGISTER-SUBMIT", -1080);
    // Leads those who already hold a code to the other form without registering again. It has no
    // Enter shortcut, since that key belongs to the submit button above it.
    panel->m_ActivateButton = Quiet(form, "ActivateButton", "HAVE-CONFIRMATION-CODE", -1240);
    panel->m_CancelButton = W::Back(form, "CancelButton");
    panel->m_PasswordField = password.field;
    panel->m_RegistrationPasswordValid = password.valid;
    panel->m_RegistrationPasswordInvalid = password.invalid;
    panel->m_PasswordConfirmField = confirm.field;
    panel->m_RegistrationConfirmValid = confirm.valid;
    panel->m_RegistrationConfirmInvalid = confirm.invalid;
    panel->m_EmailField = email.field;
    panel->m_RegistrationEmailValid = email.valid;
    panel->m_RegistrationEmailInvalid = email.invalid;
    panel->m_RegistrationForm = form;

    auto* confirmation = Form(root, "ConfirmationForm");
    W::Title(confirmation, "CONFIRM-ACCOUNT-TITLE", -110);
    Hint(confirmation, "Hint", "CONFIRM-ACCOUNT-HINT", -260, 120);
    panel->m_ConfirmUsernameField = Field(confirmation, "UsernameField", "USERNAME", -420);
    panel->m_ConfirmPasswordField =
        Field(confirmation, "PasswordField", "PASSWORD", -560, ContentType::Password);
    panel->m_ConfirmTokenField = Field(confirmation, "TokenField", "CONFIRMATION-TOKEN", -700);
    panel->m_ConfirmButton = Submit(confirmation, "ConfirmButton", "CONFIRM", -880);
    panel->m_ConfirmCancelButton = W::Back(confirmation, "CancelButton");
    panel->m_ConfirmationForm = confirmation;
    // Only the second form is switched off. The registration form stays active inside the hidden
    // root, so it is the one that appears when the root is first shown.
    confirmation->SetActive(false);
    root->SetActive(false);
    return panel;
}

// Holds four views under one root: the choice between the two kinds of help, the user name
// reminder, the request for a password reset, and the form that takes the reset token with a new
// password. They cover the same area, so the panel should have one active at a time.
CredentialsPanel* AccountScreens::BuildCredentials(GameObject* canvas, GameObject* host) {
    auto* root = W::Screen(canvas, "CredentialsPanel");
    auto* panel = host->AddComponent<CredentialsPanel>();
    panel->m_CredentialsPanel = root;

    auto* choice = Form(root, "ChoicePanel");
    W::Title(choice, "CREDENTIALS-TITLE", -110);
    Hint(choice, "Hint", "CREDENTIALS-CHOICE-HINT", -260, 120);
    // The two choices are plain Action buttons without a key, as Enter could not tell which of
    // them is meant.
    panel->m_ChoiceRemindUsername = Action(choice, "RemindUsernameButton", "FORGOT-USERNAME", -440);
    panel->m_ChoiceResetPassword = Action(choice, "ResetPasswordButton", "FORGOT-PASSWORD", -600);
    panel->m_ChoiceCancel = W::Back(choice, "CancelButton");
    panel->m_ChoicePanel = choice;

    auto* remind = Form(root, "RemindUsernameForm");
    W::Title(remind, "FORGOT-USERNAME", -110);
    Hint(remind, "Hint", "REMIND-USERNAME-HINT", -260, 120);
    panel->m_EmailField = Field(remind, "EmailField", "EMAIL", -420, ContentType::EmailAddress);
    panel->m_RemindSubmitButton = Submit(remind, "SubmitButton", "SEND", -600);
    panel->m_RemindCancelButton = W::Back(remind, "CancelButton");
    panel->m_RemindUsernameForm = remind;

    auto* reset = Form(root, "ResetPasswordForm");
    W::Title(reset, "RESET-PASSWORD", -110);
    Hint(reset, "Hint", "RESET-PASSWORD-HINT", -260, 120);
    panel->m_ResetUsernameField = Field(reset, "UsernameField", "USERNAME", -420);
    panel->m_ResetSubmitButton = Submit(reset, "SubmitButton", "SEND", -600);
    panel->m_ResetCancelButton = W::Back(reset, "CancelButton");
    panel->m_ResetPasswordForm = reset;

    auto* fresh = Form(root, "NewPasswordForm");
    W::Title(fresh, "NEW-PASSWORD", -110);
    Hint(fresh, "Hint", "NEW-PASSWORD-HINT", -260, 120);
    panel->m_NewUsernameField = Field(fresh, "UsernameField", "USERNAME", -420);
    auto password = CheckedField(fresh, "PasswordField", "NEW-PASSWORD", -560, ContentType::Password);
    Hint(fresh, "PasswordRule", "PASSWORD-RULE-HINT", -685, 70, 32);
    // Placed 85 below the start of the rule hint: the hint runs from -685 to -755, which leaves 15
    // before this field at -770.
    auto confirm =
        CheckedField(fresh, "ConfirmPasswordField", "CONFIRM-PASSWORD", -770, ContentType::Password);
    panel->m_NewTokenField = Field(fresh, "TokenField", "RESET-TOKEN", -910);
    panel->m_NewSubmitButton = Submit(fresh, "SubmitButton", "SAVE-PASSWORD", -1090);
    panel->m_NewCancelButton = W::Back(fresh, "CancelButton");
    panel->m_NewPasswordField = password.field;
    panel->m_NewPasswordValid = password.valid;
    panel->m_NewPasswordInvalid = password.invalid;
    panel->m_NewConfirmPasswordField = confirm.field;
    panel->m_NewConfirmValid = confirm.valid;
    panel->m_NewConfirmInvalid = confirm.invalid;
    panel->m_NewPasswordForm = fresh;

    // The choice view is left out of the loop on purpose: it stays active and is what a freshly
    // shown root displays.
    for (auto* view : {remind, reset, fresh})
        view->SetActive(false);
    root->SetActive(false);
    return panel;
}

// A single view without sub-forms: the user's figures at the top, the password change in the
// middle, and the way to delete the account near the bottom.
AccountPanel* AccountScreens::BuildAccount(GameObject* canvas, GameObject* host) {
    auto* root = W::Screen(canvas, "AccountPanel");
    auto* panel = host->AddComponent<AccountPanel>();
    panel->m_AccountPanel = root;

    W::Title(root, "ACCOUNT", -110);
    auto* name = Figure(root, "Username", -250, 64, W::Primary);
    name->fontStyle = Engine::FontStyle::Bold;
    panel->m_Username = name;
    // The three figures are stacked by their box heights: the name runs from -250 to -346, the
    // points from -360 to -426, and the level from -440 to -506.
    panel->m_Points = Figure(root, "Points", -360, 44, W::Ink);
    panel->m_Level = Figure(root, "Level", -440, 44, W::Muted);

    W::Title(root, "CHANGE-PASSWORD", -580, 52);
    panel->m_CurrentPassword =
        Field(root, "CurrentPasswordField", "CURRENT-PASSWORD", -700, ContentType::Password);
    auto fresh = CheckedField(root, "NewPasswordField", "NEW-PASSWORD", -840, ContentType::Password);
    Hint(root, "PasswordRule", "PASSWORD-RULE-HINT", -965, 70, 32);
    auto confirm =
        CheckedField(root, "ConfirmPasswordField", "CONFIRM-PASSWORD", -1050, ContentType::Password);
    panel->m_ChangePassword = Submit(root, "ChangePasswordButton", "CHANGE-PASSWORD", -1210);
    // Measured from the bottom of the screen, unlike the block above, so the distance between the
    // two changes with the screen's height. It carries no shortcut: Enter on this screen changes
    // the password.
    panel->m_DeleteAccountButton =
        W::KeyButton(root, "DeleteAccountButton", "DELETE-ACCOUNT", {W::Column, 120}, W::Bottom, {0, 290},
                     Color::White(), W::Danger);
    panel->m_CancelButton = W::Back(root, "BackButton");
    panel->m_NewPassword = fresh.field;
    panel->m_PasswordValid = fresh.valid;
    panel->m_PasswordInvalid = fresh.invalid;
    panel->m_ConfirmPassword = confirm.field;
    panel->m_ConfirmPasswordValid = confirm.valid;
    panel->m_ConfirmPasswordInvalid = confirm.invalid;
    root->SetActive(false);
    return panel;
}

} // namespace Zentrel::Scenes
