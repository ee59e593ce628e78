// A program without resources: nothing for the roster to register.
int main()
{
    return 0;
}
