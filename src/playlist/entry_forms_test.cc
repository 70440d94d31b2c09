#include "playlist/entry_forms.h"

#include <gtest/gtest.h>

#include <optional>

TEST(EntryFormsTest, FileUrisArePercentEncodedUtf8AndReadBack) {
  struct Case {
    std::string path;
    std::string uri;
  };
  const Case cases[] = {
      {"C:\\Music\\Rock & Roll.mp3", "file:///C:/Music/Rock%20%26%20Roll.mp3"},
      {"C:\\100% #1 [x];a=b.mp3", "file:///C:/100%25%20%231%20%5Bx%5D%3Ba%3Db.mp3"},
      {"C:\\Caf\xC3\xA9 \xE2\x82\xAC.mp3", "file:///C:/Caf%C3%A9%20%E2%82%AC.mp3"},
      {"C:\\\xD0\x96\\\xF0\x9F\x8E\xB5.mp3", "file:///C:/%D0%96/%F0%9F%8E%B5.mp3"},
      {"\\\\server\\share\\a b.mp3", "file://server/share/a%20b.mp3"},
      {"d:\\~a-b_c.d", "file:///d:/~a-b_c.d"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(fileUri(c.path), c.uri);
    EXPECT_EQ(pathFromFileUri(c.uri), c.path);
  }
  EXPECT_EQ(pathFromFileUri("FILE://localhost/C:/a%2"), "C:\\a%2");  // a cut escape stays
  EXPECT_FALSE(pathFromFileUri("C:\\file.mp3"));
}

TEST(EntryFormsTest, EveryFormOfALocalOrShareFileUriIsReadAndNothingElse) {
  struct Case {
    std::string uri;
    std::optional<std::string> windows;
    std::optional<std::string> posix;
  };
  const Case cases[] = {
      {"file:///C:/a%20b.mp3", "C:\\a b.mp3", "/C:/a b.mp3"},
      {"file:/C:/a%20b.mp3", "C:\\a b.mp3", "/C:/a b.mp3"},
      {"file:C:/a%20b.mp3", "C:\\a b.mp3", std::nullopt},
      {"file://localhost/C:/a.mp3", "C:\\a.mp3", "/C:/a.mp3"},
      {"file://server/share/a%20b.mp3", "\\\\server\\share\\a b.mp3", std::nullopt},
      {"file:////server/share/a.mp3", "\\\\server\\share\\a.mp3", std::nullopt},
      {"file:///music/a.mp3", std::nullopt, "/music/a.mp3"},
      {"file:/music/a.mp3", std::nullopt, "/music/a.mp3"},
      // Escapes that are no UTF-8, or that stand for a NUL or a separator,
      // name no file; nor does a URI with a query or a fragment.
      {"file:///C:/caf%E9.mp3", std::nullopt, std::nullopt},
      {"file:///C:/a%2Fb.mp3", std::nullopt, std::nullopt},
      {"file:///C:/a%5Cb.mp3", std::nullopt, "/C:/a\\b.mp3"},
      {"file:///C:/a%00.mp3", std::nullopt, std::nullopt},
      {"file:///C:/a.mp3?x=1", std::nullopt, std::nullopt},
      {"file:///C:/a.mp3#t=10", std::nullopt, std::nullopt},
      // A share without a name, or a drive without a separator.
      {"file://server/", std::nullopt, std::nullopt},
      {"file:///C:", std::nullopt, "/C:"},
      {"file:", std::nullopt, std::nullopt},
      {"http://radio.example/live%20stream.mp3", std::nullopt, std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(pathFromFileUri(c.uri, '\\'), c.windows) << c.uri;
    EXPECT_EQ(pathFromFileUri(c.uri, '/'), c.posix) << c.uri;
  }
}

TEST(EntryFormsTest, FullPathsOfEachSystem) {
  for (const char* path : {"C:\\a.mp3", "c:/a.mp3", "C:\\", "\\\\server\\share", "//server/share/a"})
    EXPECT_TRUE(isFullPath(path, '\\')) << path;
  for (const char* path : {"a.mp3", "Music\\a.mp3", "\\Music\\a.mp3", "C:a.mp3", "\\\\server",
                           "\\\\server\\", "http://x/a.mp3", "file:///C:/a.mp3", ""})
    EXPECT_FALSE(isFullPath(path, '\\')) << path;
  EXPECT_TRUE(isFullPath("/home/a.mp3", '/'));
  for (const char* path : {"home/a.mp3", "C:\\a.mp3", "http://x/a.mp3", ""})
    EXPECT_FALSE(isFullPath(path, '/')) << path;
}

TEST(EntryFormsTest, XmlEscapingAndItsReverse) {
  EXPECT_EQ(xmlEscaped("a&b<c>d\"e'f \xC3\xA9"), "a&amp;b&lt;c&gt;d&quot;e&apos;f \xC3\xA9");
  EXPECT_EQ(xmlUnescaped(xmlEscaped("a&b<c>d\"e'f")), "a&b<c>d\"e'f");
  EXPECT_EQ(xmlUnescaped("&#233;&#x20AC;&#X1F3B5;"), "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x8E\xB5");
  // What is no entity stays as it stands.
  EXPECT_EQ(xmlUnescaped("R&B &amp &#xD800; &#; &foo;"), "R&B &amp &#xD800; &#; &foo;");
}

TEST(EntryFormsTest, PosixPathsMakeFileUrisToo) {
  EXPECT_EQ(fileUri("/home/a b/R&B #1.mp3", '/'), "file:///home/a%20b/R%26B%20%231.mp3");
  EXPECT_EQ(fileUri("/x\\y.mp3", '/'), "file:///x%5Cy.mp3");  // a backslash is part of a name
  EXPECT_EQ(pathFromFileUri("file:///home/a%20b/R%26B%20%231.mp3", '/'), "/home/a b/R&B #1.mp3");
  EXPECT_EQ(pathFromFileUri("file://localhost/x.mp3", '/'), "/x.mp3");
  EXPECT_FALSE(pathFromFileUri("file://server/share/x.mp3", '/'));
}
