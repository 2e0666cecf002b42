// KVEditor3, the mat and activity editor.
#include "editor/uKVEditApp.h"

int main(int argc, char **argv)
{
    return KVEditorMain(argc, argv);
}
