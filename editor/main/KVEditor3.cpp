// KVEditor3, the mat and activity editor.
#include "uKVEditApp.h"

int main(int argc, char **argv)
{
    return KVEditorMain(argc, argv);
}
