// The entry point of a layer check, which is never run: it only has to link.
int main()
{
    return 0;
}
