// The language manager localizes the real controls, whose Qt class names carry their
// namespace ("tolvex::controls::TLabel").
#include "lang/language.h"
#include "ui/controls/check_box.h"
#include "ui/controls/flat_button.h"
#include "ui/controls/label.h"
#include "ui/controls/namespaced_doubles.h"
#include "ui/controls/title_bar.h"

#include "lang/lang_files.h"
#include "support/env_guard.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <QDir>

namespace tolvex::controls {

namespace {

// The object name is the key that the language file uses for the widget's text. The parent owns
// the widget, so the test deletes nothing.
template <typename T>
T* Named(QWidget* parent, const char* name) {
  auto* widget = new T(parent);
  widget->setObjectName(QString::fromLatin1(name));
  return widget;
}

TEST(LocalizeControlsTest, NamespacedLabelsLinkLabelsAndInfoTipsAreRecognised) {
  // The environment is pinned so that the result does not depend on the machine's locale; en_US
  // has to lead to en-us.lng.
  test::EnvGuard lc_all("LC_ALL", "");
  test::EnvGuard lang_env("LANG", "en_US.UTF-8");
  test::TempDir product;
  QDir().mkpath(product.File("Languages"));
  // The first section is named after the form's object name, and its keys are the children's
  // object names. The second section, LabelForm, serves the label at the end that is its own
  // window.
  test::WriteFileBytes(product.File("Languages/en-us.lng"), test::Utf16LE("[frmTest]\r\n"
                                                                          "btnSend=Send it\r\n"
                                                                          "labTitle=Tolvex title\r\n"
                                                                          "lnkHelp=See [url=help]help[/url]\r\n"
                                                                          "tipHelp=Tip text\r\n"
                                                                          "chkAgain=Never again\r\n"
                                                                          "labBar=Bar caption\r\n"
                                                                          "[LabelForm]\r\n"
                                                                          "Caption=Owner text\r\n",
                                                                          true));
  QWidget form;
  form.setObjectName("frmTest");
  auto* send = Named<TZqButton>(&form, "btnSend");
  auto* title = Named<TLabel>(&form, "labTitle");
  auto* link = Named<TLinkLabel>(&form, "lnkHelp");
  // The info tip has no caption; its line has to reach the Hint property.
  auto* tip = Named<TKvInfoTip>(&form, "tipHelp");
  auto* again = Named<TKvCheckbox>(&form, "chkAgain");
  auto* bar = Named<TZqTitleBar>(&form, "labBar");
  // The test means something only if the class name does carry the namespace: a plain TLinkLabel
  // would be recognised even if namespaces were not handled. Q_OBJECT in the class gives it this
  // name.
  ASSERT_STREQ(link->metaObject()->className(), "tolvex::controls::TLinkLabel");

  lang::TLanguage language(&form, true, QString());
  language.SetFolder(product.Path());
  ASSERT_TRUE(language.LocalForm("frmTest", ""));
  EXPECT_EQ(send->Caption(), "Send it");
  EXPECT_EQ(title->Caption(), "Tolvex title");
  EXPECT_EQ(link->Caption(), "See <a href=\"help\">help</a>");  // links kept as anchors for a link label
  EXPECT_EQ(tip->Hint(), "Tip text");
  EXPECT_EQ(again->Caption(), "Never again");
  EXPECT_EQ(bar->Caption(), "Bar caption");

  // A window that is itself a (namespaced) label takes the section's "Caption".
  TLabel owner;
  // The label is the window here, so there is no child's object name to look up and the fixed key
  // Caption applies.
  lang::TLanguage owner_language(&owner, true, QString());
  owner_language.SetFolder(product.Path());
  ASSERT_TRUE(owner_language.LocalForm("LabelForm", ""));
  EXPECT_EQ(owner.Caption(), "Owner text");
}

}  // namespace
}  // namespace tolvex::controls
