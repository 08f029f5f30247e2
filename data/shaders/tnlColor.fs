// Terrain fragment stage: the lit colour from the vertex stage.
#version 110

varying vec3 litColor;

void main()
{
    gl_FragColor = vec4(clamp(litColor, 0.0, 1.0), 1.0);
}
