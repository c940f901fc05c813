// Hands a written SVG document to two independent readers: libxml2's
// xmllint (well-formed XML, no network) and librsvg's rsvg-convert (renders
// it on white). Both come from Debian (libxml2-utils, librsvg2-bin).
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "platform/process.h"

namespace qeLibrary::test {

inline int RunTool(const std::string& program, const std::vector<std::string>& arguments) {
  plat::Process process;
  plat::StartOptions options;
  options.quiet = true;
  if (!process.Start(program, arguments, options)) return -1;
  if (process.Wait(120000) != plat::WaitResult::Exited) {
    process.Terminate();
    return -1;
  }
  return process.ExitCode();
}

// Writes the document to <name>.svg in the working folder and checks it
// with both readers; the rendered picture is left in <name>.png.
// Extra arguments go to rsvg-convert (a zoom for large canvases).
inline void ExpectSvgReadable(const std::string& document, const std::string& name,
                              const std::vector<std::string>& renderArguments = {}) {
  const std::string svg = name + ".svg";
  const std::string png = name + ".png";
  {
    std::ofstream out(svg, std::ios::binary);
    out << document;
  }
  EXPECT_EQ(RunTool("xmllint", {"--noout", "--nonet", svg}), 0) << name << " is not well-formed";
  std::vector<std::string> arguments = {"-b", "white", "-o", png};
  arguments.insert(arguments.end(), renderArguments.begin(), renderArguments.end());
  arguments.push_back(svg);
  EXPECT_EQ(RunTool("rsvg-convert", arguments), 0)
      << name << " does not render";
}

}  // namespace qeLibrary::test
