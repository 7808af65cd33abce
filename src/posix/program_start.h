// Starting the other program in place of this one.
//
// The other program's executable is looked for in the directory of the
// running program's own executable, never through PATH, under its name in
// lower case ("MIRTAS" is the file mirtas). Missing is error 53, a name that
// is not a plain file name 64, not allowed to run 75, too many open files 67.
#pragma once

#include <string>

#include "console/console.h"

namespace veldor {

class ExecStarter : public ProgramStarter {
public:
    // directory: where the programs are; empty for the running program's own.
    explicit ExecStarter(std::string directory = {});

    void check(std::string_view name) override;
    int replace(std::string_view name) override;

    std::string path_of(std::string_view name) const;

private:
    std::string directory_;
};

}  // namespace veldor
