// Generator of every image, font image and sound of the game. (Placeholder.)
int main() { return 0; }
