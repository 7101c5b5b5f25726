// layer_check.cpp - links one layer whole with the layers it declares, to show it needs no other
int main() {
  return 0;
}
