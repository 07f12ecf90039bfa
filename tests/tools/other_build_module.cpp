// A document module of another build: the one name the program looks for,
// with a table of a version this build's is not, and no calls. The program
// must refuse it before it calls any.
#include "paper/document_module.h"

namespace {

constexpr DocumentModuleTable OtherTable{DocumentModuleVersion + 1,
                                         nullptr,
                                         nullptr,
                                         nullptr,
                                         nullptr,
                                         nullptr,
                                         nullptr,
                                         nullptr,
                                         nullptr,
                                         nullptr,
                                         nullptr,
                                         nullptr,
                                         nullptr};

}  // namespace

extern "C" const DocumentModuleTable* leaftrim_document_module() { return &OtherTable; }
