/*
 * Checks how a product folder's skin.ini and Skins pictures become a TSkin, and how pictures are
 * then found through it. The constructor reads the names from [General] and the picture table from
 * the section it is given; loading a picture tries the table entry, then a file with a standard
 * name. The test pictures differ in size, so the size tells which source was used. Variant,
 * product folder, global skin, settings store and logging are shared by the process, so the tests
 * put them back when they are done. Several tests read the log to see order or reasons.
 */
#include "ui/controls/style/skin.h"
#include "ui/controls/style/image_type.h"
#include "ui/controls/style/product_folder.h"
#include "ui/controls/style/skin_ini.h"

#include "host/log.h"
#include "host/settings_store.h"
#include "lang/skin_branding.h"
#include "platform/file_io.h"
#include "support/env_guard.h"
#include "support/hostile_files.h"
#include "support/log_file.h"
#include "support/registry_fixture.h"
#include "support/temp_dir.h"

#include <QBuffer>
#include <QDir>

#include <algorithm>

#include <gtest/gtest.h>

namespace tolvex::style {
namespace {

using tolvex::test::EnvGuard;
using tolvex::test::TempDir;
using tolvex::test::WriteFileBytes;

// Returns the encoded file contents, not the image. The buffer writes straight into the byte
// array, and it has to be opened for writing before the image is saved to it.
QByteArray PngOfSize(int w, int h) {
  QImage image(w, h, QImage::Format_ARGB32);
  image.fill(qRgb(1, 2, 3));
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return bytes;
}

// Built once at program start and used wherever a valid picture is needed but its size has no
// special meaning, other than being 3 x 3.
const QByteArray kPngBytes = PngOfSize(3, 3);

// Names are in [General] and pictures in [MyApp]. The five picture entries cover different
// outcomes: a valid PNG, a GIF, a BMP, a file that does not exist, and a file that has a PNG
// signature but no valid data. Further picture types have no key, which is a case of its own.
const char kSkinIni[] =
    "[General]\r\n"
    "limit=7\r\n"
    "ProductName=Example Guard\r\n"
    "EULAFolder=eula\r\n"
    "CompanyName=Example Ltd\r\n"
    "CompanyNameLng=Example Lng\r\n"
    "CloudApp=Example Cloud\r\n"
    "CompanyCity=Sampletown\r\n"
    "CompanyHouse=12\r\n"
    "CompanyStreet=Main Street\r\n"
    "CompanyCountry=Nowhere\r\n"
    "CompanyLink=https://example.invalid/\r\n"
    "SupportEmail=help@example.invalid\r\n"
    "refer=partner42\r\n"
    "nofree=1\r\n"
    "[MyApp]\r\n"
    "logokdm=logo.png\r\n"
    "alertlogokdm=alert.gif\r\n"
    "TileScan=tile.bmp\r\n"
    "TileLogs=missing.png\r\n"
    "TitleLogoKDM=broken.png\r\n";

// A product folder with "skin.ini" and its pictures.
class SkinFolder {
 public:
  // The member dir is constructed before this body runs, although it is declared further down.
  // Skins must be created before the pictures are written into it.
  SkinFolder() {
    QDir().mkpath(dir.File(QStringLiteral("Skins")));
    WriteFileBytes(dir.File(QStringLiteral("skin.ini")), kSkinIni);
    WriteFileBytes(Skins(QStringLiteral("logo.png")), kPngBytes);
    WriteFileBytes(Skins(QStringLiteral("alert.gif")), "GIF89a-made-up");
    WriteFileBytes(Skins(QStringLiteral("tile.bmp")), "BM-made-up");
    WriteFileBytes(Skins(QStringLiteral("broken.png")), "\x89PNG-broken");
  }
  QString Skins(const QString& name) const { return dir.File(QStringLiteral("Skins/") + name); }
  TempDir dir;
};

// Sets the process-wide variant name for one scope, so that an ASSERT leaving the test early still
// clears it. The destructor sets the empty name instead of the previous one, so an inner scope
// would also end an outer one's variant.
class VariantScope {
 public:
  explicit VariantScope(const QString& name) { SetSkinVariantName(name); }
  ~VariantScope() { SetSkinVariantName(QString()); }
};

TEST(GetImageType, SignaturesAndShortFiles) {
  TempDir dir;
  // Lengths are given where they matter: the JPEG strings end in a zero byte, which would be taken
  // as the terminator and leave four bytes, too few to be recognised. Only the FF E0 form of JPEG
  // is accepted here; FF E1 gives itNone.
  const struct {
    const char* name;
    QByteArray bytes;
    TImageType expected;
  } cases[] = {
      {"a.png", QByteArray("\x89PNG\r\n\x1a\n", 8), TImageType::itPng},
      {"four.png", QByteArray("\x89PNG", 4), TImageType::itNone},  // must be longer than 4 bytes
      {"jfif.jpg", QByteArray("\xFF\xD8\xFF\xE0\x00", 5), TImageType::itJPG},
      {"exif.jpg", QByteArray("\xFF\xD8\xFF\xE1\x00", 5), TImageType::itNone},
      {"a.gif", QByteArray("GIF89a"), TImageType::itGIF},
      {"a.bmp", QByteArray("BM\x01\x02\x03"), TImageType::itBMP},
      {"short.bmp", QByteArray("BM\x01"), TImageType::itNone},
      {"text.txt", QByteArray("hello"), TImageType::itNone},
  };
  for (const auto& c : cases) {
    WriteFileBytes(dir.File(QString::fromLatin1(c.name)), c.bytes);
    EXPECT_EQ(GetImageType(dir.File(QString::fromLatin1(c.name))), c.expected) << c.name;
  }
  EXPECT_EQ(GetImageType(dir.File(QStringLiteral("missing.png"))), TImageType::itNone);
  // A folder cannot be read as a picture and an empty path names none; both give itNone, the same
  // result as a missing file.
  EXPECT_EQ(GetImageType(dir.Path()), TImageType::itNone);
  EXPECT_EQ(GetImageType(QString()), TImageType::itNone);
}

TEST(Skin, ReadsNamesAndPictureTable) {
  SkinFolder folder;
  // The second argument selects the section with the pictures. The names come from [General]
  // whatever is passed here.
  const TSkin skin(folder.dir.Path(), QStringLiteral("MyApp"));
  EXPECT_EQ(skin.WorkDir(), folder.dir.Path());
  EXPECT_EQ(skin.GetSkinsFolder(), folder.dir.File(QStringLiteral("Skins/")));
  EXPECT_EQ(skin.CleaningLimit(), 7);
  EXPECT_EQ(skin.ProductName(), QStringLiteral("Example Guard"));
  EXPECT_EQ(skin.EULAFolder(), QStringLiteral("eula"));
  EXPECT_EQ(skin.CompanyName(), QStringLiteral("Example Ltd"));
  EXPECT_EQ(skin.CompanyNameLng(), QStringLiteral("Example Lng"));
  EXPECT_EQ(skin.CloudAppName(), QStringLiteral("Example Cloud"));
  EXPECT_EQ(skin.CompanyCity(), QStringLiteral("Sampletown"));
  EXPECT_EQ(skin.CompanyHouse(), QStringLiteral("12"));
  EXPECT_EQ(skin.CompanyStreet(), QStringLiteral("Main Street"));
  EXPECT_EQ(skin.CompanyCountry(), QStringLiteral("Nowhere"));
  EXPECT_EQ(skin.CompanyLink(), QStringLiteral("https://example.invalid/"));
  EXPECT_EQ(skin.SupportEmail(), QStringLiteral("help@example.invalid"));
  EXPECT_EQ(skin.Refer(), QStringLiteral("partner42"));

  const struct {
    TSkinImageType type;
    bool skinned;
  } cases[] = {
      {TSkinImageType::sitLogoKDM, true},         {TSkinImageType::sitAlertLogoKDM, false},  // a GIF is no picture
      {TSkinImageType::sitTileScan, true},        {TSkinImageType::sitTileLogs, false},      // missing file
      {TSkinImageType::sitTileProtection, false},                                            // no key
      {TSkinImageType::sitTitleLogoKDM, true},  // a PNG signature, even if the rest is broken
  };
  // The table is decided by the first bytes of the file, without decoding. An entry can therefore
  // count as skinned and still fail to load later, as broken.png does.
  for (const auto& c : cases) EXPECT_EQ(skin.IsImageTypeSkinned(c.type), c.skinned) << static_cast<int>(c.type);
  EXPECT_EQ(skin.SkinImages().at(TSkinImageType::sitLogoKDM).FileName, folder.Skins(QStringLiteral("logo.png")));
  EXPECT_EQ(skin.SkinImages().at(TSkinImageType::sitTileScan).ImageType, TImageType::itBMP);
  // A refused picture keeps its place in the table with an empty file name and type itNone, so
  // at() finds it. Being in the table does not mean that there is a picture to use.
  const TSkinImage& gif = skin.SkinImages().at(TSkinImageType::sitAlertLogoKDM);
  EXPECT_TRUE(gif.FileName.isEmpty());
  EXPECT_EQ(gif.ImageType, TImageType::itNone);
}

TEST(Skin, MissingFileReadsNothing) {
  TempDir dir;
  TSkin skin(dir.Path(), QStringLiteral("MyApp"));
  // The constructor has already tried this file without reporting a failure; calling LoadFromFile
  // directly gives the result.
  EXPECT_FALSE(skin.LoadFromFile(dir.File(QStringLiteral("skin.ini")), QStringLiteral("MyApp")));
  EXPECT_TRUE(skin.ProductName().isEmpty());
  EXPECT_EQ(skin.CleaningLimit(), 0);
  // Without a skin file the table has no entries at all, unlike the GIF case above, where an entry
  // exists but is blank.
  EXPECT_TRUE(skin.SkinImages().empty());
}

TEST(Skin, ASkinFileThatCannotBeReadIsAFailedLoad) {
  // Too large to be a skin file, and a FIFO (which must not block the load).
  TempDir dir;
  const QString path = dir.File(QStringLiteral("skin.ini"));
  // The spaces alone reach the size limit and the text before them takes the file over it. The
  // text is valid, so the empty product name below shows that nothing was read from a file that is
  // too large.
  WriteFileBytes(path, QByteArray("[General]\r\nProductName=Big\r\n") + QByteArray(platform::kMaxTextFileBytes, ' '));
  TempDir logs;
  test::LoggingOnMachine logging(logs.Path());
  // The logging setting on the machine has no effect until it is applied, so this must come before
  // the skin is created.
  host::ApplyLoggingSwitchFromRegistry();
  TSkin skin(dir.Path(), QStringLiteral("MyApp"));
  EXPECT_FALSE(skin.LoadFromFile(path, QStringLiteral("MyApp")));
  EXPECT_TRUE(skin.ProductName().isEmpty());
  const QString fifo = dir.File(QStringLiteral("fifo.ini"));
  test::MakeFifo(fifo);
  // Starts as true so that the check below can only pass if the call has stored false. The FIFO
  // would block a plain open for reading, hence the time limit.
  bool loaded = true;
  ASSERT_TRUE(test::FinishesWithin([&] { loaded = skin.LoadFromFile(fifo, QStringLiteral("MyApp")); }, fifo));
  EXPECT_FALSE(loaded);
  // Logging is switched off before the entries are collected, so the log no longer grows while it
  // is examined.
  host::SetLoggingEnabled(false, false);
  const QStringList entries = logging.Entries();
  // FindEntry gives the position of the entry, or a negative number when it is not there, so 0 is
  // a valid hit.
  EXPECT_GE(tolvex::test::FindEntry(entries, QStringLiteral("<- TSkin.LoadFromFile(...)= False"), 0), 0)
      << entries.join(u'\n').toStdString();
  EXPECT_TRUE(std::any_of(entries.begin(), entries.end(),
                          [](const QString& e) { return e.contains(QStringLiteral("larger than the size limit")); }))
      << "the reason is logged\n"
      << entries.join(u'\n').toStdString();
}

TEST(Skin, APictureThatIsNotAPlainFileIsNotLoaded) {
  SkinFolder folder;
  test::MakeFifo(folder.Skins(QStringLiteral("fifo.png")));
  TSkin skin(folder.dir.Path(), QStringLiteral("MyApp"));
  QImage image;
  bool loaded = true;
  // The bare name is completed to fifo.png in Skins. The path is passed to FinishesWithin as well,
  // as in the skin file test above.
  ASSERT_TRUE(test::FinishesWithin([&] { loaded = skin.LoadPng(QStringLiteral("fifo"), &image); },
                                   folder.Skins(QStringLiteral("fifo.png"))));
  EXPECT_FALSE(loaded);
  test::MakeSparseFile(folder.Skins(QStringLiteral("huge.png")), platform::kMaxPictureFileBytes + 1);
  EXPECT_FALSE(skin.LoadPng(QStringLiteral("huge"), &image));
  // The same object still loads a proper picture, so the two refusals are due to the files
  // themselves.
  EXPECT_TRUE(skin.LoadPng(QStringLiteral("logo"), &image));
}

TEST(Skin, CustomProductNameFromTheSettingsStore) {
  SkinFolder folder;
  // The stored name comes before the one in skin.ini. A name without the fixed word gets it added
  // after a slash, a name that contains it in whatever case stays as it is, and an empty one falls
  // back to "Example Guard".
  const struct {
    const char* stored;
    const char* expected;
  } cases[] = {{"Acme Shield", "Acme Shield/Norvalis"}, {"NORVALIS Pro", "NORVALIS Pro"}, {"", "Example Guard"}};
  host::SetFrameworkModuleForTest(TOLVEX_PRODUCT_DIR "/qxframework.so");
  for (const auto& c : cases) {
    const QString settings = folder.dir.File(QStringLiteral("settings.ini"));
    WriteFileBytes(settings, QByteArray("[CustomerCare]\nCustomProductName=") + c.stored + "\n");
    // The variable lasts for one round of the loop, so it has to be set before the skin is
    // created: the constructor is where the product name is settled.
    EnvGuard env("NORVA_SETTINGS_FILE", settings.toStdString());
    const TSkin skin(folder.dir.Path(), QStringLiteral("MyApp"));
    EXPECT_EQ(skin.ProductName(), QString::fromLatin1(c.expected)) << c.stored;
  }
  // What this test put in place for the settings store is undone, so that later tests do not see
  // the custom product name.
  host::ResetSettingsStoreForTest();
  host::SetFrameworkModuleForTest({});
}

TEST(Skin, LoadSkinImageFallsBackFromEntryToFileToResource) {
  SkinFolder folder;
  TSkin skin(folder.dir.Path(), QStringLiteral("MyApp"));
  QImage image;
  // skin.ini names logo.png for this type, and the 3 x 3 size shows that it was used.
  ASSERT_TRUE(skin.LoadSkinImage(&image, TSkinImageType::sitLogoKDM));
  EXPECT_EQ(image.size(), QSize(3, 3));

  // No entry: "<Skins>/LOGOPRODUCTKDM.png", the variant's file first.
  EXPECT_FALSE(skin.LoadSkinImage(&image, TSkinImageType::sitLogoProductKDM));
  WriteFileBytes(folder.Skins(QStringLiteral("LOGOPRODUCTKDM.png")), PngOfSize(4, 4));
  WriteFileBytes(folder.Skins(QStringLiteral("LOGOPRODUCTKDM_NIGHT.png")), PngOfSize(5, 5));
  ASSERT_TRUE(skin.LoadSkinImage(&image, TSkinImageType::sitLogoProductKDM));
  EXPECT_EQ(image.size(), QSize(4, 4));
  {
    // The variant name is upper-cased for the file name: "night" selects LOGOPRODUCTKDM_NIGHT.png,
    // the 5 x 5 picture, ahead of the plain 4 x 4 one.
    VariantScope variant(QStringLiteral("night"));
    ASSERT_TRUE(skin.LoadSkinImage(&image, TSkinImageType::sitLogoProductKDM));
    EXPECT_EQ(image.size(), QSize(5, 5));
  }

  // A broken entry falls back to the built-in name's file.
  WriteFileBytes(folder.Skins(QStringLiteral("NTFC_TITLE_LOGO.png")), PngOfSize(6, 2));
  // The entry for broken.png passed the signature test, so the failure appears only when it is
  // decoded. The search must then go on to NTFC_TITLE_LOGO.png.
  ASSERT_TRUE(skin.LoadSkinImage(&image, TSkinImageType::sitTitleLogoKDM));
  EXPECT_EQ(image.size(), QSize(6, 2));

  // Nothing anywhere: the out overload hands back no image.
  std::unique_ptr<QImage> out = std::make_unique<QImage>();
  EXPECT_FALSE(skin.LoadSkinImage(TSkinImageType::sitAlertLogoKDM, out));
  EXPECT_EQ(out, nullptr);
  ASSERT_TRUE(skin.LoadSkinImage(TSkinImageType::sitLogoKDM, out));
  EXPECT_EQ(out->size(), QSize(3, 3));

  // A type without a built-in name does not pick up a stray "Skins/.png".
  WriteFileBytes(folder.Skins(QStringLiteral(".png")), PngOfSize(7, 7));
  // The type has neither a key in skin.ini nor a standard name. Joining folder, empty name and
  // extension would give "Skins/.png", which exists here and must not be used.
  EXPECT_FALSE(skin.LoadSkinImage(&image, TSkinImageType::sitTileProtection));
}

TEST(Skin, AssignImageAndLoadPng) {
  SkinFolder folder;
  TSkin skin(folder.dir.Path(), QStringLiteral("MyApp"));
  QImage picture(1, 1, QImage::Format_RGB32);
  picture.fill(qRgb(9, 9, 9));
  EXPECT_FALSE(skin.AssignImage(nullptr, TSkinImageType::sitLogoKDM));
  // The GIF entry was refused when the skin was read and no file with the standard name exists, so
  // there is nothing to assign.
  EXPECT_FALSE(skin.AssignImage(&picture, TSkinImageType::sitAlertLogoKDM));
  EXPECT_EQ(picture.pixel(0, 0), qRgb(9, 9, 9)) << "a failed assignment leaves the picture";
  // On success the destination takes the size of the loaded picture: 1 x 1 becomes 3 x 3.
  ASSERT_TRUE(skin.AssignImage(&picture, TSkinImageType::sitLogoKDM));
  EXPECT_EQ(picture.size(), QSize(3, 3));

  QImage image;
  EXPECT_TRUE(skin.LoadPng(QStringLiteral("logo"), &image)) << "a bare name is looked for in Skins/";
  // A full path works as well as a bare name, with its folder and extension left as given.
  EXPECT_TRUE(skin.LoadPng(folder.Skins(QStringLiteral("logo.png")), &image));
  EXPECT_FALSE(skin.LoadPng(QStringLiteral("logo"), nullptr));
  EXPECT_FALSE(skin.LoadPng(QStringLiteral("nothing"), &image));
  // Here the picture is actually decoded, so the signature that got broken.png into the table is
  // not enough.
  EXPECT_FALSE(skin.LoadPng(QStringLiteral("broken"), &image));
  EXPECT_TRUE(skin.LoadPngFromResource(QStringLiteral("zqclose"), &image));
  EXPECT_EQ(image.size(), QSize(45, 26));
  // LOGOKDM is a branding picture that is not built in. Resource loading does not look in the
  // Skins folder.
  EXPECT_FALSE(skin.LoadPngFromResource(QStringLiteral("LOGOKDM"), &image));
  EXPECT_FALSE(skin.LoadPngFromResource(QStringLiteral("ZQCLOSE"), nullptr));
}

TEST(FindSkinImageFile, CandidatesInOrder) {
  TempDir dir;
  const QString base = dir.File(QStringLiteral("PIC"));
  // The old text shows that a failed search empties the result, so a caller that ignores the
  // return value does not go on with an earlier path.
  QString found = QStringLiteral("stale");
  EXPECT_FALSE(FindSkinImageFile(base, found, true, 0));
  EXPECT_TRUE(found.isEmpty());

  WriteFileBytes(base + QStringLiteral("_darknight.png"), kPngBytes);
  EXPECT_FALSE(FindSkinImageFile(base, found, true, 0)) << "the dark file only serves the variant \"default\"";
  {
    // The variant "default" also accepts the dark file, and only for files: the next search, with
    // the third argument false, is for resources and finds nothing.
    VariantScope variant(QStringLiteral("default"));
    ASSERT_TRUE(FindSkinImageFile(base, found, true, 0));
    EXPECT_EQ(found, base + QStringLiteral("_darknight.png"));
    EXPECT_FALSE(FindSkinImageFile(base, found, false, 0)) << "resources have no dark fall-back";
  }
  WriteFileBytes(base + QStringLiteral(".png"), "GIF89a-not-a-png");
  // With a mask of 0 the contents do not matter, so a GIF under a .png name is accepted. With the
  // PNG bit set, the same file is refused.
  ASSERT_TRUE(FindSkinImageFile(base, found, true, 0));
  EXPECT_EQ(found, base + QStringLiteral(".png"));
  EXPECT_FALSE(FindSkinImageFile(base, found, true, ImageTypeBit(TImageType::itPng))) << "the mask refuses a GIF";

  // The variant file is a real PNG and passes the mask, while the plain file beside it would not.
  // The variant "blue" is looked for as "_BLUE".
  WriteFileBytes(base + QStringLiteral("_BLUE.png"), kPngBytes);
  VariantScope variant(QStringLiteral("blue"));
  ASSERT_TRUE(FindSkinImageFile(base, found, true, ImageTypeBit(TImageType::itPng)));
  EXPECT_EQ(found, base + QStringLiteral("_BLUE.png"));
}

TEST(FindSkinImageFile, Resources) {
  QString found;
  // For resources the result is the name to load, not a path, so it can be handed to a resource
  // lookup.
  ASSERT_TRUE(FindSkinImageFile(QStringLiteral("ZQCLOSE"), found, false, 0));
  EXPECT_EQ(found, QStringLiteral("ZQCLOSE"));
  {
    VariantScope variant(QStringLiteral("darknight"));
    ASSERT_TRUE(FindSkinImageFile(QStringLiteral("ZQCLOSE"), found, false, 0));
    EXPECT_EQ(found, QStringLiteral("ZQCLOSE_DARKNIGHT"));
    // A variant without a picture of its own falls back to the plain name, so the caller gets a
    // usable result either way.
    ASSERT_TRUE(FindSkinImageFile(QStringLiteral("ZQMIN"), found, false, 0));
    EXPECT_EQ(found, QStringLiteral("ZQMIN")) << "no dark minimise picture: the default one";
  }
  EXPECT_FALSE(FindSkinImageFile(QStringLiteral("LOGOKDM"), found, false, 0));
}

TEST(SkinIni, ReadSkinIniStringAndTheGlobalSkin) {
  SkinFolder folder;
  // The functions below take no folder; they find skin.ini through this process-wide setting,
  // which therefore has to come first.
  SetProductFolder(folder.dir.Path());
  EXPECT_EQ(GetSkinIniFileName(), folder.dir.File(QStringLiteral("skin.ini")));
  // The section is written "general" here and "[General]" in the file, so its case does not
  // matter. The third argument is returned when the key is missing.
  EXPECT_EQ(ReadSkinIniString(QStringLiteral("nofree"), QStringLiteral("general"), QStringLiteral("0")), "1");
  EXPECT_EQ(ReadSkinIniString(QStringLiteral("absent"), QStringLiteral("General"), QStringLiteral("dflt")), "dflt");

  EXPECT_EQ(GetSkin(true), nullptr) << "nothing creates the global skin unless asked";
  // With false the skin is created if there is none; with true the call just reports what exists,
  // null included. The later check with true returns this same object.
  TSkin* skin = GetSkin(false);
  ASSERT_NE(skin, nullptr);
  EXPECT_EQ(skin->WorkDir(), folder.dir.Path());
  EXPECT_EQ(skin->ProductName(), QStringLiteral("Example Guard"));
  EXPECT_FALSE(skin->IsImageTypeSkinned(TSkinImageType::sitLogoKDM)) << "the pictures are in [MyApp], not [General]";
  EXPECT_EQ(GetSkin(true), skin);
  // The language manager's placeholders see the global skin's names.
  const auto branding = lang::CurrentSkinBranding();
  ASSERT_TRUE(branding.has_value());
  EXPECT_EQ(branding->product_name, QStringLiteral("Example Guard"));
  EXPECT_EQ(branding->company_name_lng, QStringLiteral("Example Lng"));
  EXPECT_EQ(branding->support_email, QStringLiteral("help@example.invalid"));
  EXPECT_EQ(branding->cloud_app_name, QStringLiteral("Example Cloud"));

  TempDir other;
  TempDir logs;
  test::LoggingOnMachine logging(logs.Path());
  host::ApplyLoggingSwitchFromRegistry();
  // This deletes the earlier global skin, so the pointer in skin must not be used from here on.
  // The new folder has no skin.ini, and a skin is made all the same.
  TSkin* replaced = CreateGlobalSkin(other.Path(), QStringLiteral("MyApp"));
  host::SetLoggingEnabled(false, false);
  // The old skin is freed before the new one is made.
  const QStringList entries = logging.Entries();
  const qsizetype destroyed = tolvex::test::FindEntry(entries, QStringLiteral("<- TSkin.Destroy()"), 0);
  const qsizetype created =
      tolvex::test::FindEntry(entries, QStringLiteral("-> TSkin.Create('%1', 'MyApp')").arg(other.Path()), 0);
  ASSERT_GE(destroyed, 0) << entries.join(u'\n').toStdString();
  ASSERT_GE(created, 0) << entries.join(u'\n').toStdString();
  // A lower position means earlier in the log. If the new skin were made first, its creation line
  // would come before the end of the old one's destruction.
  EXPECT_LT(destroyed, created) << entries.join(u'\n').toStdString();
  EXPECT_EQ(GetSkin(true), replaced);
  EXPECT_EQ(replaced->WorkDir(), other.Path());
  // After this the pointer in replaced is no longer valid either. The branding has to go too, or
  // placeholders would show names of a skin that no longer exists.
  FreeGlobalSkin();
  EXPECT_EQ(GetSkin(true), nullptr);
  EXPECT_FALSE(lang::CurrentSkinBranding().has_value());
  // Other tests in the process would otherwise look for skin.ini in this test's temporary folder.
  SetProductFolder(QString());
}

TEST(SkinIni, MissingFileGivesTheDefault) {
  TempDir dir;
  SetProductFolder(dir.Path());
  // The default comes back when the whole file is missing, just as it does for a missing key.
  EXPECT_EQ(ReadSkinIniString(QStringLiteral("nofree"), QStringLiteral("General"), QStringLiteral("0")), "0");
  SetProductFolder(QString());
}

TEST(Skin, TraceLines) {
  SkinFolder folder;
  TempDir logs;
  test::LoggingOnMachine logging(logs.Path());
  host::ApplyLoggingSwitchFromRegistry();
  {
    // The inner scope ends the skin while logging is still on; otherwise the two Destroy lines
    // expected below would not be written.
    TSkin skin(folder.dir.Path(), QStringLiteral("MyApp"));
    QImage image;
    skin.LoadPng(QStringLiteral("broken"), &image);
  }
  host::SetLoggingEnabled(false, false);

  const QString dir = folder.dir.Path();
  const QStringList entries = logging.Entries();
  // The calls are nested: the entry line of an inner call comes before the exit line of the outer
  // one. The folder path ends with a slash, so '%1skin.ini' needs none of its own.
  const QString in_order[] = {
      QStringLiteral("-> TSkin.Create('%1', 'MyApp')").arg(dir),
      QStringLiteral("-> TSkin.LoadFromFile('%1skin.ini', 'MyApp')").arg(dir),
      QStringLiteral("-> TSkin.FillSkinImage('logo.png'): Boolean"),
      QStringLiteral("-> GetImageType('%1Skins/logo.png'): Byte").arg(dir),
      QStringLiteral("<- GetImageType(...): Result = 2"),
      QStringLiteral("<- TSkin.FillSkinImage(...) = True"),
      QStringLiteral("<- TSkin.LoadFromFile(...)= True"),
      QStringLiteral("<- TSkin.Create(...)"),
      QStringLiteral("-> TSkin.Destroy()"),
      QStringLiteral("<- TSkin.Destroy()"),
  };
  qsizetype at = 0;
  for (const QString& line : in_order) {
    // The search continues from the previous hit, which checks the order while allowing other
    // entries in between. On a miss the assertion stops the loop, so a negative position is not
    // used as a start.
    at = tolvex::test::FindEntry(entries, line, at);
    ASSERT_GE(at, 0) << line.toStdString() << "\n" << entries.join(u'\n').toStdString();
  }
  const QString place = QStringLiteral("TSkin.LoadPng: '%1Skins/broken.png'").arg(dir);
  // Only the presence of the failed load's path is checked, not its position or the rest of the
  // message, so the wording around it may change.
  EXPECT_TRUE(std::any_of(entries.begin(), entries.end(), [&](const QString& e) { return e.contains(place); }))
      << entries.join(u'\n').toStdString();
}

}  // namespace
}  // namespace tolvex::style
