#include "platform/app/Log.h"
int main() { return 0; }
